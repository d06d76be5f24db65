// Page bridge: filled in by the shell at start (encoder, OS name, channel command, invoke key).
(function () {
  const encodePayload = __PAYLOAD_ENCODER__;
  const osName = __OS_NAME__;
  const channelCommand = __CHANNEL_COMMAND__;
  const invokeKey = __INVOKE_KEY__;
})();
