// Skiff page bridge: carries a page's calls to the shell, through the call endpoint first and
// through the web view's message channel once the endpoint has failed at the network level.
(function () {
  const encodePayload = __PAYLOAD_ENCODER__;
  const endpoint = __ENDPOINT__;
  const channelCommand = __CHANNEL_COMMAND__;
  const invokeKey = __INVOKE_KEY__;

  const internalsName = __INTERNALS_GLOBAL__;
  const invokeKeyHeader = __INVOKE_KEY_HEADER__;
  const callbackHeader = __CALLBACK_HEADER__;
  const errorHeader = __ERROR_HEADER__;
  const replyStatusHeader = __REPLY_STATUS_HEADER__;
  const documentHeader = __DOCUMENT_HEADER__;
  const documentLeavingHeader = __DOCUMENT_LEAVING_HEADER__;
  const channelKeyField = __CHANNEL_INVOKE_KEY__;

  function readOnly(target, name, value) {
    Object.defineProperty(target, name, { value, enumerable: true, writable: false, configurable: false });
  }

  let internals = window[internalsName];
  if (!internals) {
    internals = {};
    readOnly(window, internalsName, internals);
  }

  // Set for the rest of this document after the endpoint's first network-level failure.
  let endpointBlocked = false;

  // Set while the document is being left, and cleared should it be shown again from the
  // back-forward cache: a call sent meanwhile says so, and registers nothing that would outlive
  // the document. Capturing, so that it runs before any handler of the page.
  let leaving = false;
  window.addEventListener('pagehide', () => { leaving = true; }, true);
  window.addEventListener('pageshow', () => { leaving = false; }, true);

  function endpointUrl(cmd) {
    return endpoint + encodeURIComponent(cmd);
  }

  function runCallback(id, value) {
    window[internalsName].runCallback(id, value);
  }

  function sendThroughChannel(message) {
    const encoded = encodePayload(message.payload);
    const headers = {};
    const given = new Headers((message.options && message.options.headers) || {});
    given.set(documentHeader, internals.documentId);
    if (leaving) given.set(documentLeavingHeader, '1');
    given.forEach((value, name) => {
      headers[name] = value;
    });
    let payload = message.payload === undefined ? {} : message.payload;
    if (encoded.contentType === 'application/octet-stream') {
      headers['content-type'] = encoded.contentType;
      payload = Array.from(encoded.body);
    }
    window.ipc.postMessage(JSON.stringify({
      cmd: message.cmd,
      callback: message.callback,
      error: message.error,
      payload,
      options: { headers, customProtocolIpcBlocked: endpointBlocked },
      [channelKeyField]: invokeKey,
    }));
  }

  function readBody(response) {
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
    if (type === 'application/json') return response.json();
    if (type === 'application/octet-stream') return response.arrayBuffer();
    return response.text();
  }

  function sendThroughEndpoint(message) {
    const encoded = encodePayload(message.payload);
    const headers = new Headers((message.options && message.options.headers) || {});
    headers.set('Content-Type', encoded.contentType);
    headers.set(invokeKeyHeader, invokeKey);
    headers.set(callbackHeader, String(message.callback));
    headers.set(errorHeader, String(message.error));
    headers.set(documentHeader, internals.documentId);
    if (leaving) headers.set(documentLeavingHeader, '1');
    fetch(endpointUrl(message.cmd), { method: 'POST', body: encoded.body, headers }).then(
      (response) => {
        const ok = response.headers.get(replyStatusHeader) === 'ok';
        readBody(response).then(
          (value) => runCallback(ok ? message.callback : message.error, value),
          (reason) => runCallback(message.error, String(reason)));
      },
      () => {
        // Blocked (a content-security policy, for instance): the channel takes over.
        endpointBlocked = true;
        sendThroughChannel(message);
      });
  }

  // Channel data are raw bytes, which the endpoint carries as they are, so their fetch always
  // tries the endpoint first.
  function ipc(message) {
    if (endpointBlocked && message.cmd !== channelCommand) {
      sendThroughChannel(message);
    } else {
      sendThroughEndpoint(message);
    }
  }

  readOnly(internals, 'ipc', ipc);
  readOnly(internals, 'postMessage', sendThroughChannel);
})();
