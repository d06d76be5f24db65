const { invoke } = window.__SKIFF__.core;

let greetInputEl;
let greetMsgEl;

async function greet() {
  // Commands of the Skiff shell: https://skiff.corvanta.com/docs/commands
  greetMsgEl.textContent = await invoke("greet", { name: greetInputEl.value });
}

window.addEventListener("DOMContentLoaded", () => {
  greetInputEl = document.querySelector("#greet-input");
  greetMsgEl = document.querySelector("#greet-msg");
  document.querySelector("#greet-form").addEventListener("submit", (e) => {
    e.preventDefault();
    greet();
  });
});
