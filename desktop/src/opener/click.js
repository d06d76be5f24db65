// Hands link clicks that ask for a new window (target "_blank", or Ctrl or Shift held) to the
// system's handler through the opener's open_url command, for web and mail/phone links only.
window.addEventListener("click", function (event) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  var link = event.composedPath().find(function (entry) {
    return entry instanceof Node && entry.nodeName.toUpperCase() === "A";
  });
  if (!link || !link.href) return;
  if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
  // A text that does not parse throws here and leaves the click to the web view.
  var url = new URL(link.href);
  if (["http:", "https:", "mailto:", "tel:"].indexOf(url.protocol) === -1) return;
  event.preventDefault();
  window[__INTERNALS_GLOBAL__].invoke("plugin:opener|open_url", { url: url });
});
