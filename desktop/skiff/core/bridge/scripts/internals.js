// Skiff's own page interface: the shell flag, the internals object (callbacks, invoke, the
// page's labels) and the event-listener helper, as read-only properties of window.
(function () {
  const osName = __OS_NAME__;
  const localScheme = __LOCAL_SCHEME__;
  const windowLabel = __WINDOW_LABEL__;
  const webviewLabel = __WEBVIEW_LABEL__;
  const pathSeparator = __PATH_SEP__;
  const pathDelimiter = __PATH_DELIMITER__;

  const internalsName = __INTERNALS_GLOBAL__;
  const retryMilliseconds = 50;

  function readOnly(target, name, value) {
    Object.defineProperty(target, name, { value, enumerable: true, writable: false, configurable: false });
  }

  readOnly(window, __SHELL_FLAG_GLOBAL__, true);
  let internals = window[internalsName];
  if (!internals) {
    internals = {};
    readOnly(window, internalsName, internals);
  }

  // This document's id, sent with every call: the shell runs replies and events only in the
  // document whose id they carry, never in one loaded since.
  const documentId = Array.from(window.crypto.getRandomValues(new Uint32Array(4)),
    (n) => n.toString(16).padStart(8, '0')).join('');

  const callbacks = new Map();

  function freshId() {
    let id;
    do {
      id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    } while (callbacks.has(id));
    return id;
  }

  function transformCallback(callback, once) {
    const id = freshId();
    callbacks.set(id, (value) => {
      if (once) callbacks.delete(id);
      return callback && callback(value);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, value) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(value);
    } else {
      console.warn('[Skiff] no callback is registered under id ' + id + '; its reply is dropped');
    }
  }

  // Calls made before the transport exists wait here, in order, and are retried.
  const waiting = [];
  let retryScheduled = false;

  function flushWaiting() {
    retryScheduled = false;
    if (typeof internals.ipc !== 'function') {
      scheduleRetry();
      return;
    }
    while (waiting.length > 0) internals.ipc(waiting.shift());
  }

  function scheduleRetry() {
    if (retryScheduled) return;
    retryScheduled = true;
    setTimeout(flushWaiting, retryMilliseconds);
  }

  function send(message) {
    if (waiting.length === 0 && typeof internals.ipc === 'function') {
      internals.ipc(message);
    } else {
      waiting.push(message);
      scheduleRetry();
    }
  }

  // Which page callback serves each event listener, so the helper can release it.
  const listenerHandlers = new Map();
  const listenerKey = (event, eventId) => JSON.stringify([event, eventId]);

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((value) => {
        unregisterCallback(error);
        if (cmd === 'plugin:event|listen' && payload && typeof payload.handler === 'number') {
          listenerHandlers.set(listenerKey(payload.event, value), payload.handler);
        }
        resolve(value);
      }, true);
      const error = transformCallback((reason) => {
        unregisterCallback(callback);
        reject(reason);
      }, true);
      send({ cmd, callback, error, payload, options });
    });
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath);
    return osName === 'windows'
      ? localScheme + '://' + protocol + '.localhost/' + path
      : protocol + '://localhost/' + path;
  }

  readOnly(internals, 'plugins', Object.freeze({
    path: Object.freeze({ sep: pathSeparator, delimiter: pathDelimiter }),
  }));
  readOnly(internals, 'metadata', Object.freeze({
    currentWindow: Object.freeze({ label: windowLabel }),
    currentWebview: Object.freeze({ windowLabel, label: webviewLabel }),
  }));
  readOnly(internals, 'documentId', documentId);
  readOnly(internals, 'callbacks', callbacks);
  readOnly(internals, 'transformCallback', transformCallback);
  readOnly(internals, 'unregisterCallback', unregisterCallback);
  readOnly(internals, 'runCallback', runCallback);
  readOnly(internals, 'invoke', invoke);
  readOnly(internals, 'convertFileSrc', convertFileSrc);

  readOnly(window, __EVENT_HELPER_GLOBAL__, Object.freeze({
    unregisterListener(event, eventId) {
      const key = listenerKey(event, eventId);
      const handler = listenerHandlers.get(key);
      listenerHandlers.delete(key);
      if (handler !== undefined) unregisterCallback(handler);
    },
  }));
})();
