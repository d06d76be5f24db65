// The page scripts' own logic, run in a fresh script context per case: the callback registry,
// the queue that waits for the transport, the call endpoint's requests and replies, and the
// switch to the message channel after the endpoint fails at the network level.
// usage: node page_scripts_test.mjs <rendered scripts folder>
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import vm from 'node:vm';

const [renderedFolder] = process.argv.slice(2);
const key = 'test-key-0123456789A';

function script(os, name) {
  return readFileSync(join(renderedFolder, os, name), 'utf8');
}

// A page with controllable timers, random numbers, fetch and message channel.
function makePage(os, { load = ['bridge', 'internals', 'channel'], fetch, randoms } = {}) {
  const page = {
    timers: [],
    warnings: [],
    posted: [],
    requests: [],
    listeners: {},
  };
  let nextRandom = 0;
  const context = {
    console: { warn: (...args) => page.warnings.push(args.join(' ')), error() {}, log() {} },
    crypto: {
      getRandomValues(array) {
        array[0] = randoms ? randoms[nextRandom++] : 1 + nextRandom++;
        return array;
      },
    },
    setTimeout: (fn, ms) => page.timers.push({ fn, ms }),
    Headers,
    fetch: (url, init) => {
      page.requests.push({ url, init });
      return fetch ? fetch(url, init) : new Promise(() => {});
    },
    chrome: { webview: { postMessage: (m) => page.posted.push(m) } },
    addEventListener: (type, listener) => (page.listeners[type] ||= []).push(listener),
    EventTarget: class {},
    CustomEvent: class {
      constructor(type, init) {
        this.type = type;
        this.detail = init.detail;
      }
    },
  };
  context.EventTarget.prototype.dispatchEvent = function (event) {
    (page.listeners[event.type] || []).forEach((listener) => listener(event));
    return true;
  };
  context.window = context;
  vm.createContext(context);
  // Linux: the channel's own script world, which shares the window's events and alone reaches
  // the engine's script message handler.
  const world = {
    addEventListener: context.addEventListener,
    webkit: { messageHandlers: { skiff: { postMessage: (m) => page.posted.push(m) } } },
  };
  world.window = world;
  vm.createContext(world);
  page.context = context;
  page.run = (code) => vm.runInContext(code, context);
  page.load = (name) => {
    page.run(script(os, `${name}.js`));
    if (os === 'linux' && name === 'channel') vm.runInContext(script(os, 'channel_world.js'), world);
  };
  page.internals = () => context.__SKIFF_INTERNALS__;
  page.fire = (type) => (page.listeners[type] || []).forEach((listener) => listener({ type }));
  page.runTimers = () => {
    const due = page.timers.splice(0);
    for (const timer of due) timer.fn();
    return due;
  };
  for (const name of load) page.load(name);
  return page;
}

function reply(body, { status = 200, type = 'application/json', replyStatus = 'ok' } = {}) {
  const headers = { 'Content-Type': type };
  if (replyStatus) headers['Skiff-Reply-Status'] = replyStatus;
  return Promise.resolve(new Response(body, { status, headers }));
}

const refused = () => Promise.reject(new TypeError('Failed to fetch'));

for (const os of ['windows', 'linux']) {
  test(`${os}: the globals are read-only and describe the page`, () => {
    const page = makePage(os);
    const w = page.context;
    assert.equal(page.run('window.isSkiff = false; delete window.isSkiff; window.isSkiff'), true);
    assert.equal(page.run('window.__SKIFF_INTERNALS__ = 1; window.__SKIFF_INTERNALS__'), page.internals());
    // Errors of the page's realm are not this realm's TypeError: match them by name.
    const typeError = { name: 'TypeError' };
    assert.throws(() => page.run('"use strict"; window.__SKIFF_EVENT_HELPER__ = null'), typeError);
    assert.throws(() => page.run('"use strict"; window.__SKIFF_INTERNALS__.invoke = null'), typeError);
    assert.equal(page.run('window.__SKIFF__'), undefined);
    assert.equal(typeof w.__SKIFF_EVENT_HELPER__.unregisterListener, 'function');
    const internals = page.internals();
    assert.deepEqual({ ...internals.plugins.path },
      os === 'windows' ? { sep: '\\', delimiter: ';' } : { sep: '/', delimiter: ':' });
    assert.equal(internals.metadata.currentWindow.label, 'main');
    assert.equal(internals.metadata.currentWebview.label, 'main');
    for (const name of ['invoke', 'transformCallback', 'unregisterCallback', 'runCallback',
      'convertFileSrc', 'ipc', 'postMessage']) {
      assert.equal(typeof internals[name], 'function', name);
    }
    assert.ok(page.run('window.__SKIFF_INTERNALS__.callbacks instanceof Map'));
    assert.throws(() => page.run('"use strict"; window.ipc.postMessage = null'), typeError);
    assert.throws(() => page.run('"use strict"; window.ipc = null'), typeError);
  });

  test(`${os}: convertFileSrc builds the platform's address`, () => {
    const internals = makePage(os).internals();
    assert.equal(internals.convertFileSrc('C:\\a b\\c.png'),
      os === 'windows' ? 'http://asset.localhost/C%3A%5Ca%20b%5Cc.png'
        : 'asset://localhost/C%3A%5Ca%20b%5Cc.png');
    assert.equal(internals.convertFileSrc('/x', 'media'),
      os === 'windows' ? 'http://media.localhost/%2Fx' : 'media://localhost/%2Fx');
  });

  test(`${os}: the message channel script forwards to the engine`, () => {
    const page = makePage(os, { load: ['channel'] });
    page.run('window.ipc.postMessage("hello")');
    assert.deepEqual(page.posted, ['hello']);
    assert.equal(page.run('typeof window.webkit'), 'undefined');
    assert.ok(page.run('Object.isFrozen(window.ipc)'));
  });
}

test('callbacks: fresh random ids, one-shot removal, unregistering, warnings', () => {
  // The first number drawn is the document id's.
  const page = makePage('linux', { randoms: [1, 5, 5, 9, 11] });
  const internals = page.internals();
  const seen = [];
  const once = internals.transformCallback((v) => seen.push(['once', v]), true);
  const kept = internals.transformCallback((v) => seen.push(['kept', v]));
  assert.equal(once, 5);
  assert.equal(kept, 9);  // 5 is taken: a new number is drawn
  internals.runCallback(once, 1);
  internals.runCallback(once, 2);
  internals.runCallback(kept, 3);
  internals.runCallback(kept, 4);
  assert.deepEqual(seen, [['once', 1], ['kept', 3], ['kept', 4]]);
  assert.equal(page.warnings.length, 1);
  assert.match(page.warnings[0], /\b5\b/);
  internals.unregisterCallback(kept);
  internals.runCallback(kept, 5);
  assert.equal(seen.length, 3);
  assert.equal(page.warnings.length, 2);
  assert.equal(internals.callbacks.size, 0);
});

test('invoke waits for the transport, retrying every 50 ms, and keeps the order', async () => {
  const page = makePage('linux', {
    load: ['internals'],
    fetch: (url) => reply(JSON.stringify(decodeURIComponent(url.split('/').pop()))),
  });
  const internals = page.internals();
  const first = internals.invoke('first');
  const second = internals.invoke('second');
  assert.deepEqual(page.timers.map((t) => t.ms), [50]);
  assert.equal(page.runTimers().length, 1);
  assert.deepEqual(page.timers.map((t) => t.ms), [50]);  // still no transport: retried
  page.load('bridge');
  const third = internals.invoke('third');  // queued behind the first two
  assert.equal(page.requests.length, 0);
  page.runTimers();
  assert.deepEqual(page.requests.map((r) => r.url),
    ['ipc://localhost/first', 'ipc://localhost/second', 'ipc://localhost/third']);
  assert.deepEqual(await Promise.all([first, second, third]), ['first', 'second', 'third']);
  assert.equal(page.timers.length, 0);
  assert.equal(internals.callbacks.size, 0);
});

test('invoke posts to the call endpoint with the key, ids and JSON body', async () => {
  for (const os of ['windows', 'linux']) {
    const page = makePage(os, { fetch: () => reply('"Corvanta ERP"') });
    const internals = page.internals();
    const result = await internals.invoke('plugin:app|name', { a: 1 });
    assert.equal(result, 'Corvanta ERP');
    const [{ url, init }] = page.requests;
    assert.equal(url, os === 'windows' ? 'http://ipc.localhost/plugin%3Aapp%7Cname'
      : 'ipc://localhost/plugin%3Aapp%7Cname');
    assert.equal(init.method, 'POST');
    assert.equal(init.body, '{"a":1}');
    assert.equal(init.headers.get('Content-Type'), 'application/json');
    assert.equal(init.headers.get('Skiff-Invoke-Key'), key);
    assert.match(init.headers.get('Skiff-Callback'), /^\d+$/);
    assert.match(init.headers.get('Skiff-Error'), /^\d+$/);
    assert.notEqual(init.headers.get('Skiff-Callback'), init.headers.get('Skiff-Error'));
    assert.equal(internals.callbacks.size, 0);
  }
});

test('with the https scheme a Windows page posts to the endpoint over https', async () => {
  const page = makePage('windows_https', { fetch: () => reply('"Corvanta ERP"') });
  assert.equal(await page.internals().invoke('plugin:app|name'), 'Corvanta ERP');
  assert.equal(page.requests[0].url, 'https://ipc.localhost/plugin%3Aapp%7Cname');
  assert.equal(page.internals().convertFileSrc('/x'), 'https://asset.localhost/%2Fx');
});

test('invoke reads replies by type and rejects on error or plain-text failures', async () => {
  const cases = [
    [reply('"Command greet not found"', { replyStatus: 'error' }), 'reject', 'Command greet not found'],
    [reply('only POST and OPTIONS are allowed', { status: 500, type: 'text/plain', replyStatus: null }),
      'reject', 'only POST and OPTIONS are allowed'],
    [reply('{"x":[1,2]}'), 'resolve', { x: [1, 2] }],
    [reply(new Uint8Array([1, 2, 255]), { type: 'application/octet-stream' }), 'resolve', [1, 2, 255]],
  ];
  for (const [response, outcome, expected] of cases) {
    const page = makePage('linux', { fetch: () => response });
    const settled = await page.internals().invoke('x').then(
      (value) => ['resolve', value], (reason) => ['reject', reason]);
    assert.equal(settled[0], outcome);
    const value = settled[1] instanceof ArrayBuffer ? [...new Uint8Array(settled[1])] : settled[1];
    assert.deepEqual(value, expected);
  }
});

test('byte payloads go to the endpoint as octet-stream', async () => {
  const page = makePage('windows', { fetch: () => reply('null') });
  await page.run('window.__SKIFF_INTERNALS__.invoke("upload", new Uint8Array([7, 8, 9]).subarray(1))');
  const { init } = page.requests[0];
  assert.equal(init.headers.get('Content-Type'), 'application/octet-stream');
  assert.deepEqual([...init.body], [8, 9]);
});

test('every call names its document, and a reply runs only in the document it names', async () => {
  const replyScript = readFileSync(join(renderedFolder, 'reply.js'), 'utf8');
  for (const os of ['windows', 'linux']) {
    const first = makePage(os, { fetch: refused, randoms: [1, 2, 3, 4, 5] });
    const next = makePage(os, { randoms: [6, 7, 8, 9, 10] });
    const id = first.internals().documentId;
    assert.match(id, /^[0-9a-f]{32}$/);
    assert.notEqual(next.internals().documentId, id);
    assert.throws(() => first.run('"use strict"; window.__SKIFF_INTERNALS__.documentId = "x"'),
      { name: 'TypeError' });

    first.internals().invoke('plugin:app|version', {}, { headers: { 'Skiff-Document': 'forged' } });
    await new Promise(setImmediate);
    assert.equal(first.requests[0].init.headers.get('Skiff-Document'), id);
    assert.equal(JSON.parse(first.posted[0]).options.headers['skiff-document'], id);

    const delivered = [];
    for (const page of [first, next]) {
      page.internals().callbacks.set(4242, (value) => delivered.push([page, value]));
      page.run(replyScript.replace('"__DOCUMENT__"', JSON.stringify(id)));
    }
    assert.deepEqual(delivered, [[first, 'delivered']]);
  }
});

test('calls made while the document is left say so, on both transports', async () => {
  for (const os of ['windows', 'linux']) {
    const page = makePage(os);
    const internals = page.internals();
    const leaving = () => [
      page.requests.at(-1).init.headers.get('Skiff-Document-Leaving'),
      JSON.parse(page.posted.at(-1)).options.headers['skiff-document-leaving'],
    ];
    const call = () => {
      internals.invoke('plugin:event|listen', {});
      internals.postMessage({ cmd: 'plugin:event|listen', callback: 1, error: 2, payload: {} });
    };
    call();
    await new Promise(setImmediate);
    assert.deepEqual(leaving(), [null, undefined]);
    page.fire('pagehide');
    call();
    await new Promise(setImmediate);
    assert.deepEqual(leaving(), ['1', '1']);
    // Shown again from the back-forward cache, the document is no longer being left.
    page.fire('pageshow');
    call();
    await new Promise(setImmediate);
    assert.deepEqual(leaving(), [null, undefined]);
  }
});

test('after a network failure the document switches to the message channel', async () => {
  for (const os of ['windows', 'linux']) {
    const page = makePage(os, { fetch: refused });
    const internals = page.internals();
    const first = internals.invoke('plugin:app|version', {}, { headers: { 'X-Trace': 't' } });
    await new Promise(setImmediate);
    assert.equal(page.requests.length, 1);
    assert.equal(page.posted.length, 1);
    const message = JSON.parse(page.posted[0]);
    assert.equal(message.cmd, 'plugin:app|version');
    assert.deepEqual(message.payload, {});
    assert.equal(message.__skiffInvokeKey, key);
    assert.equal(message.options.customProtocolIpcBlocked, true);
    assert.equal(message.options.headers['x-trace'], 't');
    // The shell answers with a script that runs the callback id.
    page.run(`window.__SKIFF_INTERNALS__.runCallback(${message.callback}, "1.0.0")`);
    assert.equal(await first, '1.0.0');

    // The rest of the document's calls skip the endpoint.
    const second = internals.invoke('greet', new Uint8Array([1, 2]));
    assert.equal(page.requests.length, 1);
    const bytes = JSON.parse(page.posted[1]);
    assert.deepEqual(bytes.payload, [1, 2]);
    assert.equal(bytes.options.headers['content-type'], 'application/octet-stream');
    page.run(`window.__SKIFF_INTERNALS__.runCallback(${bytes.error}, "Command greet not found")`);
    await assert.rejects(second, (reason) => reason === 'Command greet not found');

    // Channel data still try the endpoint first.
    internals.invoke('plugin:__skiff-channel__|fetch');
    assert.equal(page.requests.length, 2);
  }
});

test('a failure to read the reply rejects without switching transports', async () => {
  const page = makePage('linux', { fetch: () => reply('{broken') });
  await assert.rejects(page.internals().invoke('x'), (reason) => typeof reason === 'string');
  const second = page.internals().invoke('y');
  assert.equal(page.requests.length, 2);
  await assert.rejects(second);
  assert.equal(page.posted.length, 0);
});

test('the event helper releases the callback of a listener', async () => {
  const page = makePage('linux', { fetch: () => reply('42') });
  const internals = page.internals();
  const handler = internals.transformCallback(() => {});
  const eventId = await internals.invoke('plugin:event|listen', { event: 'refresh', handler });
  assert.equal(eventId, 42);
  assert.ok(internals.callbacks.has(handler));
  page.context.__SKIFF_EVENT_HELPER__.unregisterListener('other', 42);
  assert.ok(internals.callbacks.has(handler));
  page.context.__SKIFF_EVENT_HELPER__.unregisterListener('refresh', 42);
  assert.ok(!internals.callbacks.has(handler));
});
