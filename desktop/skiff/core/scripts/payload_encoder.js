function encodePayload(payload) { return JSON.stringify(payload); }
