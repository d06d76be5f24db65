Object.defineProperty(window,'ipc',{value:Object.freeze({postMessage:s=>window.webkit.messageHandlers[__MESSAGE_HANDLER__].postMessage(s)})});
