// The connection page: what went wrong, and a way back. What to retry comes from the shell
// (the local origin's connection state), never from this page's own address.
const texts = {
  offline: "This computer is not connected to a network.",
  "host-not-found": "The server could not be found. Check the network connection.",
  refused: "The server refused or reset the connection.",
  "timed-out": "The server took too long to answer.",
  certificate: "The connection is not secure: the server's certificate could not be trusted.",
  "certificate-required":
    "The server asked for a certificate that identifies you and got none it accepts. " +
    "Try again to choose one.",
  unreachable: "The server could not be reached.",
  "stopped-working": "The page stopped working.",
};

function sameOrigin(address, other) {
  try {
    return new URL(address).origin === new URL(other).origin;
  } catch {
    return false;
  }
}

function show(state) {
  const known = texts[state.kind];
  document.querySelector("#connection-what").textContent = known || "Nothing to reconnect.";
  if (!state.retry) return;
  if (known) document.querySelector("#connection-address").textContent = state.address;

  let retried = false;
  const retry = () => {
    if (retried) return;
    retried = true;
    location.replace(state.retry);
  };
  // The button tries the failed address again only when it is the ERP's; otherwise it says
  // that it opens the ERP.
  const button = document.querySelector("#connection-retry");
  const again = known && sameOrigin(state.address, state.retry);
  button.textContent = again ? "Try again" : "Open Corvanta ERP";
  button.hidden = false;
  button.addEventListener("click", retry);
  // The keyboard is the button's: Return presses it, and a screen reader announces it.
  button.focus();

  if (known && typeof state.retryIn === "number") {
    document.querySelector("#connection-retrying").textContent =
      "Corvanta ERP tries again by itself in " + state.retryIn + " seconds.";
    setTimeout(retry, state.retryIn * 1000);
    window.addEventListener("online", retry);
  }
}

fetch("/connection-state", { cache: "no-store" })
  .then((response) => response.json())
  .then(show, () => show({}));
