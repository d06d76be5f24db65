Object.defineProperty(window,'ipc',{value:Object.freeze({postMessage:((d,E)=>s=>d(new E(__CHANNEL_EVENT__,{detail:s})))(EventTarget.prototype.dispatchEvent.bind(window),CustomEvent)})});
