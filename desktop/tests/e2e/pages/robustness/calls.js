// Calls of every kind through both transports of the page bridge, each settling to
// {ok, value}, for the load and fault tests. Also counts what the shell writes to the console:
// decoder messages of malformed channel messages (console.error) and answers that found no
// callback waiting, a second answer to one call among them (console.warn).
(function () {
  const internals = window.__SKIFF_INTERNALS__;
  const seen = {consoleErrors: 0, orphanAnswers: 0};
  console.error = () => { seen.consoleErrors += 1; };
  console.warn = () => { seen.orphanAnswers += 1; };

  const settle = (promise) => promise.then(
    (value) => ({ok: true, value}), (error) => ({ok: false, value: error}));

  // The message channel, as the page bridge uses it once the endpoint is blocked.
  function viaChannel(cmd, payload) {
    return new Promise((resolve, reject) => {
      const callback = internals.transformCallback((value) => {
        internals.unregisterCallback(error);
        resolve(value);
      }, true);
      const error = internals.transformCallback((reason) => {
        internals.unregisterCallback(callback);
        reject(reason);
      }, true);
      internals.postMessage({cmd, callback, error, payload, options: {headers: {}}});
    });
  }

  // A request the endpoint must refuse before it becomes a call: a negative callback id.
  function malformedViaEndpoint() {
    return fetch('ipc://localhost/plugin%3Aapp%7Cversion', {
      method: 'POST', body: '{}',
      headers: {'Content-Type': 'application/json', 'Skiff-Invoke-Key': 'x',
                'Skiff-Callback': '-1', 'Skiff-Error': '2'},
    }).then((response) => response.text().then((text) => {
      if (response.status !== 500) throw new Error('status ' + response.status + ': ' + text);
      return text;
    })).then((text) => { throw text; });
  }

  // A message the channel's decoder refuses: the shell writes its reason to the console and
  // answers nothing.
  function malformedViaChannel() {
    window.ipc.postMessage(JSON.stringify({cmd: 7, callback: 1, error: 2}));
    return null;
  }

  const kinds = {
    admitted: {
      call: (send) => send('plugin:app|version', {}),
      expect: {ok: true, value: '1.0.0'},
    },
    refused: {
      call: (send) => send('plugin:opener|open_path', {path: '/'}),
      expect: {ok: false, value: 'Command plugin:opener|open_path not allowed by ACL'},
    },
    unknown: {
      call: (send) => send('greet', {}),
      expect: {ok: false, value: 'Command greet not found'},
    },
  };

  // One call of a kind ('admitted', 'refused', 'unknown', 'malformed') through a transport
  // ('endpoint' or 'channel'): a promise of whether it settled as expected, or null for a
  // malformed channel message, which by design gets no answer.
  function call(kind, transport) {
    if (kind === 'malformed') {
      if (transport === 'channel') return malformedViaChannel();
      return settle(malformedViaEndpoint()).then((outcome) => ({
        outcome, right: !outcome.ok && / header value must be a numeric string$/.test(outcome.value),
      }));
    }
    const send = transport === 'endpoint' ? window.__SKIFF_INTERNALS__.invoke : viaChannel;
    return settle(kinds[kind].call(send)).then((outcome) => ({
      outcome,
      right: outcome.ok === kinds[kind].expect.ok && outcome.value === kinds[kind].expect.value,
    }));
  }

  // An admitted call through the channel: once it settles, every message posted before it has
  // been handled (the channel keeps order).
  function channelBarrier() {
    return settle(viaChannel('plugin:app|version', {}));
  }

  window.robustness = {call, channelBarrier, seen, kinds: ['admitted', 'refused', 'unknown', 'malformed'],
                       transports: ['endpoint', 'channel']};
})();
