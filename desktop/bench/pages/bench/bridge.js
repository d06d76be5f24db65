// Bridge benchmark, run in a page of the local origin: round trips of calls through each
// transport the page has, one call in flight at a time. In the client these are the page
// bridge's call endpoint and message channel; in the bare engine, the engine's own transports
// answered directly by native code (their bound).
//
// Query: report=<address> (the e2e pages' report helper), budget=<milliseconds per case>,
// cases=<transport:payload,...> (all the page's cases when absent).
// Reports "bridge" once per case and "done" at the end.
(function () {
  const params = new URLSearchParams(location.search);
  const budget = Number(params.get('budget')) || 2000;
  // The page's clock is coarsened (1 ms in this engine): latencies are means over batches of
  // consecutive calls, each batch long enough for the clock to be exact within a few percent.
  const batchMilliseconds = 20;
  const command = 'plugin:app|version';

  function jsonPayload(bytes) {
    const rows = [];
    let size = '{"rows":[]}'.length;
    const row = { id: 12345, name: 'Corvanta row' };
    const rowSize = JSON.stringify(row).length + 1;
    while (size + rowSize <= bytes) {
      rows.push(row);
      size += rowSize;
    }
    return { rows };
  }

  function binaryPayload(bytes) {
    const data = new Uint8Array(bytes);
    for (let i = 0; i < bytes; i++) data[i] = i & 255;
    return data;
  }

  const KiB = 1024;
  const MiB = 1024 * KiB;
  const payloads = {
    small: () => ({ id: 1, name: 'Corvanta', tags: ['erp', 'desktop'] }),
    json64k: () => jsonPayload(64 * KiB),
    json1m: () => jsonPayload(MiB),
    json8m: () => jsonPayload(8 * MiB),
    bin64k: () => binaryPayload(64 * KiB),
    bin1m: () => binaryPayload(MiB),
    bin8m: () => binaryPayload(8 * MiB),
  };

  function payloadBytes(payload) {
    return ArrayBuffer.isView(payload) ? payload.byteLength : JSON.stringify(payload).length;
  }

  // The client's transports.
  function clientTransports(internals) {
    function throughChannel(payload) {
      return new Promise((resolve, reject) => {
        const callback = internals.transformCallback((value) => {
          internals.unregisterCallback(error);
          resolve(value);
        }, true);
        const error = internals.transformCallback((reason) => {
          internals.unregisterCallback(callback);
          reject(reason);
        }, true);
        internals.postMessage({ cmd: command, callback, error, payload });
      });
    }
    return {
      endpoint: (payload) => internals.invoke(command, payload),
      channel: throughChannel,
      // A fetch() POST to the call endpoint without an invoke key, refused by the endpoint's
      // checks at once: the engine's transport and the endpoint's request reading, without the
      // page bridge, the admission check or the reply's way back to the window thread.
      endpoint_refused: (payload) => {
        const binary = ArrayBuffer.isView(payload);
        return fetch('ipc://localhost/' + encodeURIComponent(command), {
          method: 'POST',
          body: binary ? payload : JSON.stringify(payload),
          headers: {
            'Content-Type': binary ? 'application/octet-stream' : 'application/json',
            'Skiff-Callback': '1',
            'Skiff-Error': '2',
          },
        }).then((response) => response.text());
      },
    };
  }

  // The bare engine's transports.
  function bareTransports(handlers) {
    const waiting = new Map();
    let nextId = 1;
    window.__bareReply = (id) => {
      const resolve = waiting.get(id);
      waiting.delete(id);
      resolve();
    };
    return {
      // A script message answered through the engine's reply promise.
      raw_reply: (payload) => handlers.bareReply.postMessage(JSON.stringify(payload)),
      // A script message answered by a script the native side runs in the page.
      raw_eval: (payload) => new Promise((resolve) => {
        const id = nextId++;
        waiting.set(id, resolve);
        handlers.bareEval.postMessage('{"id":' + id + ',"payload":' + JSON.stringify(payload) + '}');
      }),
      // A fetch() POST to a custom scheme answered by its handler, with the headers the page
      // bridge sends.
      raw_scheme: (payload) => {
        const binary = ArrayBuffer.isView(payload);
        return fetch('rawipc://localhost/' + encodeURIComponent(command), {
          method: 'POST',
          body: binary ? payload : JSON.stringify(payload),
          headers: {
            'Content-Type': binary ? 'application/octet-stream' : 'application/json',
            'Skiff-Invoke-Key': '0123456789abcdefABCD',
            'Skiff-Callback': '1',
            'Skiff-Error': '2',
          },
        }).then((response) => response.json());
      },
    };
  }

  function defaultCases(transports) {
    const cases = [];
    for (const transport of Object.keys(transports)) {
      if (transport === 'endpoint_refused') {
        cases.push(transport + ':small');
        continue;
      }
      for (const payload of Object.keys(payloads)) {
        // Script messages carry text here: the engine takes over a second to post a 64 KiB
        // typed array (measured), which makes the message handlers no bound for bytes.
        if (transport.startsWith('raw_') && transport !== 'raw_scheme' && payload.startsWith('bin'))
          continue;
        cases.push(transport + ':' + payload);
      }
    }
    return cases;
  }

  async function measure(call, payload) {
    // Warm-up: the first calls pay for compiling, caches and the CORS preflight.
    const warmStart = performance.now();
    let warmCalls = 0;
    while (warmCalls < 3 || (performance.now() - warmStart < 100 && warmCalls < 50)) {
      await call(payload);
      warmCalls++;
    }
    const estimate = Math.max((performance.now() - warmStart) / warmCalls, 0.001);
    const batch = Math.max(1, Math.ceil(batchMilliseconds / estimate));

    const samples = [];
    let calls = 0;
    const start = performance.now();
    while (performance.now() - start < budget || samples.length < 5) {
      const batchStart = performance.now();
      for (let i = 0; i < batch; i++) await call(payload);
      samples.push((performance.now() - batchStart) / batch);
      calls += batch;
    }
    const seconds = (performance.now() - start) / 1000;
    samples.sort((a, b) => a - b);
    const at = (q) => samples[Math.min(samples.length - 1, Math.floor(q * samples.length))];
    return {
      calls, seconds, batch, samples: samples.length,
      per_second: calls / seconds, p50_ms: at(0.5), p99_ms: at(0.99),
    };
  }

  async function run() {
    const internals = window.__SKIFF_INTERNALS__;
    const handlers = window.webkit && window.webkit.messageHandlers;
    const transports = internals ? clientTransports(internals) : bareTransports(handlers);
    // Cases asked for by name run where the page has their transport.
    const wanted = params.get('cases')
      ? params.get('cases').split(',').filter((name) => name.split(':')[0] in transports)
      : defaultCases(transports);
    for (const name of wanted) {
      const [transport, payloadName] = name.split(':');
      const payload = payloads[payloadName]();
      try {
        const result = await measure(transports[transport], payload);
        await report('bridge', Object.assign(
          { transport, payload: payloadName, bytes: payloadBytes(payload) }, result));
      } catch (error) {
        await report('bridge', { transport, payload: payloadName, error: String(error) });
      }
    }
    await report('done', { engine: internals ? 'client' : 'bare' });
  }

  window.addEventListener('load', () => { run(); });
})();
