// The page's controls: the command line typed in is run by korvelix.wasm
// (carried in the page itself) when Enter is pressed, and what the tool
// wrote is shown; the list can be saved as filters.ctl with its exact bytes.
'use strict';

(() => {
  const element = (id) => document.getElementById(id);
  const field = element('command-line');
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  function moduleBytes() {
    const text = atob(element('module').textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i)
      bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  const compiled = WebAssembly.compile(moduleBytes());

  // The whole field is the command line, given to the tool as one
  // argument: the tool joins its arguments with blanks and reads the
  // words itself. An empty field gives it none.
  async function runTool(commandLine) {
    const args = [encoder.encode('korvelix')];
    if (commandLine !== '')
      args.push(encoder.encode(commandLine));
    return korvelixWasi.run(await compiled, args);
  }

  const nextFrame = () => new Promise((shown) => requestAnimationFrame(() => setTimeout(shown)));

  let listUrl = null;
  function show(result) {
    element('output').textContent = decoder.decode(result.stdout);
    element('report').textContent =
      decoder.decode(result.stderr) + (result.stopped === null ? '' : result.stopped);
    element('status').textContent = result.status === null ? 'none' : String(result.status);
    if (listUrl !== null)
      URL.revokeObjectURL(listUrl);
    listUrl = URL.createObjectURL(new Blob([result.stdout], { type: 'application/octet-stream' }));
    const link = element('download');
    link.href = listUrl;
    link.hidden = false;
    element('result').hidden = false;
  }

  // Each run is timed from the key's event to the frame that shows its
  // result; the page's test reads the time from the element's data.
  let runs = 0;
  async function runTyped(startedAt) {
    const result = await runTool(field.value);
    show(result);
    await nextFrame();
    const elapsed = element('elapsed');
    elapsed.dataset.milliseconds = (performance.now() - startedAt).toFixed(1);
    elapsed.textContent = `${Math.round(Number(elapsed.dataset.milliseconds))} ms`;
    element('result').dataset.runs = String(++runs);
  }

  field.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter')
      return;
    event.preventDefault();
    runTyped(event.timeStamp);
  });
  element('run').addEventListener('click', (event) => runTyped(event.timeStamp));

  // What the command line means is the tool's own help screen.
  runTool('?').then(
    (help) => {
      element('help').textContent = decoder.decode(help.stdout) + decoder.decode(help.stderr);
      document.body.dataset.ready = 'yes';
    },
    (error) => {
      element('help').textContent = String(error);
      document.body.dataset.ready = 'failed';
    });
})();
