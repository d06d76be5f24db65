// skiff::Url against the URL Standard's reference parser (whatwg-url): for every http and https
// address of a table of host forms, of addresses put together from host pieces and of the url
// and address fuzz corpora (each also under http and https), both must read the same scheme, user name, password, host and port, or both
// refuse it. The only difference allowed is a refusal the shell makes on purpose, listed below.
// usage: node url_differential_test.mjs <url_probe> <host_forms.json> <url corpus> <address corpus>
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
let whatwg;
try {
  whatwg = createRequire(join(here, 'package.json'))('whatwg-url');
} catch {
  throw new Error(`whatwg-url is not installed in ${here}: run scripts/setup.sh`);
}

const [probe, formsFile, urlCorpus, addressCorpus] = process.argv.slice(2);

// Refusals where the Standard reads an address: each keeps an address from being taken for
// another one, and the address rule never lets a refused address through (it is no navigation
// target, and the shell answers no request for it).
const deliberateRefusals = {
  'a host outside ASCII':
    'the Standard maps the name by the IDNA tables (full-width letters and dots to ASCII ones, ' +
    'so it may stand for a "*.localhost" name); the shell links no library that maps them',
  'an internationalized host':
    'an "xn--" label is the encoded form of a name outside ASCII, which the shell cannot check',
};

const forms = JSON.parse(readFileSync(formsFile, 'utf8'));

// Each host form in the places a host stands: alone, with user info and a port, without slashes.
const inputs = [
  ...forms.hosts.flatMap((host) => [
    `http://${host}/`,
    `https://user:pass@${host}:8080/x`,
    `http:${host}`,
  ]),
  ...forms.addresses,
].map((text) => Buffer.from(text, 'utf8'));

// Addresses put together from the pieces hosts are read by, the same ones on every run.
function generatedAddresses(count) {
  let seed = 12345;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return Math.floor((seed / 0x80000000) * n);
  };
  const starts = ['http://', 'https://', 'http:', 'https:/', 'HTTP://', 'http:\\\\', 'https://u:p@'];
  const pieces = [
    'a', 'Z', '0', '1', '9', 'x', '0x', 'ff', '.', '..', ':', '::', '[', ']', '@', '%', '%2e',
    '%41', '%zz', '%00', '%3A', '/', '\\', '?', '#', ' ', '\t', '\n', '\u00e9', '\u3002',
    '\uff0e', '\uff53', 'xn--', '-', '_', 'localhost', 'skiff', '255', '256', '4294967296',
    '0177', '08', '1.2.3.4', '::1', 'ffff:', '\u0000', '\u007f', '\u00ad', "'", ';', '=', '~',
  ];
  const addresses = [];
  for (let i = 0; i < count; i++) {
    let text = starts[next(starts.length)];
    for (let n = 1 + next(6); n > 0; n--) text += pieces[next(pieces.length)];
    if (next(3) === 0) text += `:${next(70000)}`;
    if (next(3) === 0) text += '/p';
    addresses.push(Buffer.from(text, 'utf8'));
  }
  return addresses;
}
inputs.push(...generatedAddresses(10000));

// A corpus file is one address; the address target's last two bytes pick its options.
function corpus(folder, optionBytes) {
  return readdirSync(folder).map((name) => {
    const bytes = readFileSync(join(folder, name));
    return bytes.subarray(0, Math.max(0, bytes.length - optionBytes));
  });
}

// The input under another scheme: what comes before its first ":" replaced.
function underScheme(bytes, scheme) {
  const colon = bytes.indexOf(':');
  if (colon < 0) return [];
  return [Buffer.concat([Buffer.from(scheme), bytes.subarray(colon)])];
}

for (const bytes of [...corpus(urlCorpus, 0), ...corpus(addressCorpus, 2)]) {
  inputs.push(bytes, ...underScheme(bytes, 'http'), ...underScheme(bytes, 'https'));
}

// The scheme the Standard reads before anything else, as it strips and removes what it ignores.
function leadingScheme(text) {
  const cleaned = text.replace(/^[\u0000-\u0020]+/, '').replace(/[\t\n\r]/g, '');
  const match = /^([a-zA-Z][a-zA-Z0-9+.-]*):/.exec(cleaned);
  return match ? match[1].toLowerCase() : null;
}

function reference(text) {
  const url = whatwg.basicURLParse(text);
  if (url === null) return { failure: true };
  return {
    scheme: url.scheme,
    username: url.username,
    password: url.password,
    host: url.host === null ? '' : whatwg.serializeHost(url.host),
    port: url.port,
  };
}

function ours(allInputs) {
  const stdin = allInputs.map((bytes) => bytes.toString('hex')).join('\n') + '\n';
  const lines = execFileSync(probe, { input: stdin, maxBuffer: 1 << 28 }).toString().split('\n');
  return allInputs.map((_, i) => JSON.parse(lines[i]));
}

test('skiff::Url reads every http and https address as the Standard does', () => {
  const relevant = inputs.filter((bytes) =>
    ['http', 'https'].includes(leadingScheme(bytes.toString('utf8'))),
  );
  const results = ours(relevant);
  const differences = [];
  const refusals = Object.fromEntries(Object.keys(deliberateRefusals).map((k) => [k, 0]));
  relevant.forEach((bytes, i) => {
    const text = bytes.toString('utf8');
    const standard = reference(text);
    const mine = results[i];
    if (standard.failure && mine.failure) return;
    if (mine.failure && mine.failure in deliberateRefusals) {
      refusals[mine.failure] += 1;
      return;
    }
    const agree =
      !standard.failure &&
      !mine.failure &&
      ['scheme', 'username', 'password', 'host', 'port'].every((k) => standard[k] === mine[k]);
    if (!agree) differences.push({ input: text, standard, ours: mine });
  });
  assert.deepEqual(differences.slice(0, 20), [], `${differences.length} differences`);
  for (const [reason, count] of Object.entries(refusals)) {
    console.log(`# refused on purpose (${reason}): ${count}: ${deliberateRefusals[reason]}`);
  }
  console.log(`# ${relevant.length} http and https addresses compared`);
});
