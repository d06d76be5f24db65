window.addEventListener(__CHANNEL_EVENT__,e=>window.webkit.messageHandlers[__MESSAGE_HANDLER__].postMessage(e.detail));
