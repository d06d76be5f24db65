function (payload) {
  if (payload instanceof ArrayBuffer) {
    return { contentType: 'application/octet-stream', body: new Uint8Array(payload) };
  }
  if (ArrayBuffer.isView(payload)) {
    return {
      contentType: 'application/octet-stream',
      body: new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength),
    };
  }
  return { contentType: 'application/json', body: JSON.stringify(payload === undefined ? {} : payload) };
}
