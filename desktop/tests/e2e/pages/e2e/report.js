// Test pages of the local origin: reports go to the address given in the page's query.
(function () {
  const target = new URLSearchParams(location.search).get('report');
  window.report = (kind, data) => fetch(target, {
    method: 'POST', headers: {'Content-Type': 'text/plain'}, body: JSON.stringify({kind, data})});
  window.invoke = (cmd, args) => window.__SKIFF_INTERNALS__.invoke(cmd, args);
  window.settle = (promise) => promise.then(
    (value) => ({ok: true, value}), (error) => ({ok: false, value: error}));
})();
