// An ERP-like page that the endurance run drives: it says it is ready, asks the test server for
// its next task (the request waits until the run gives one), does it and says it is done. Tasks
// that leave the document end with the next document's "ready".
(function () {
  const doc = Math.random().toString(36).slice(2);
  const view = document.getElementById('view');

  // A table of `rows` rows of the ERP's row data, as list screens show them.
  function table(data, rows) {
    const element = document.createElement('table');
    for (let i = 0; i < rows; i += 1) {
      const row = element.insertRow();
      const item = data[i % data.length];
      for (const value of Object.values(item)) row.insertCell().textContent = value;
      row.addEventListener('click', () => row.classList.toggle('selected'));
    }
    return element;
  }

  async function rowData() {
    const answer = await fetch('/api/rows');
    return answer.json();
  }

  function nextPopState() {
    return new Promise((resolve) => window.addEventListener('popstate', resolve, {once: true}));
  }

  const tasks = {
    // Builds a large table, lays it out and drops it, `rounds` times.
    async rows({count, rounds}) {
      const data = await rowData();
      for (let round = 0; round < rounds; round += 1) {
        const element = table(data, count);
        view.replaceChildren(element);
        void element.offsetHeight;
        element.remove();
      }
    },
    // Route changes through the history API, each showing a screen of its own, then back.
    async routes({count, rows}) {
      const data = await rowData();
      for (let i = 0; i < count; i += 1) {
        history.pushState({screen: i}, '', '/orders/' + i);
        view.replaceChildren(table(data, rows));
      }
      for (let i = 0; i < count; i += 1) {
        const popped = nextPopState();
        history.back();
        await popped;
        view.replaceChildren(table(data, rows));
      }
    },
    go({to}) { location.href = to; return 'left'; },
    reload() { location.reload(); return 'left'; },
    download({href}) {
      const link = document.createElement('a');
      link.href = href;
      link.download = '';
      document.body.append(link);
      link.click();
      link.remove();
    },
  };

  (async () => {
    await report('ready', {doc, path: location.pathname});
    for (;;) {
      const answer = await fetch('/next?doc=' + doc).catch(() => null);
      // The server went away: loading again shows what the client makes of that.
      if (!answer) { location.reload(); return; }
      if (answer.status !== 200) continue;
      const task = await answer.json();
      if (await tasks[task.do](task) === 'left') return;
      await report('done', {doc, task: task.do});
    }
  })().catch((error) => report('failed', String(error)));
})();
