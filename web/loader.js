// The page's loader: the program's code, its WebAssembly and its data are all
// fetched at once, as soon as the page runs; the WebAssembly compiles while it
// downloads (streaming compilation, before the program's code has even
// arrived); the loading screen shows how much of the three has arrived. The
// program then starts from what was fetched, without fetching anything again.
// Runs after page.js, which has made `Module`.
'use strict';

(function () {
  // Each file's size, written in by scripts/web (uncompressed: what the
  // browser hands over, whatever the server's compression).
  const kFileBytes = {/*@FILE_BYTES@*/};
  const kFiles = ['contrail.js', 'contrail.wasm', 'contrail.data'];

  const params = new URLSearchParams(location.search);
  const headless = params.get('headless') === '1';
  const loader = document.getElementById('loader');
  const bar = document.getElementById('loader-bar');
  const status = document.getElementById('loader-text');

  const arrived = {};
  // When each step ended, in ms from the request of the page (for the benchmarks).
  const times = window.contrailLoadTimes = {};
  const mark = (step) => { times[step] = performance.now(); };
  let shown = -1;
  // The page's words in its language (page.js).
  const said = (key) => (window.contrailText ? window.contrailText(key) : key);
  function show(text) {
    if (status) status.textContent = text;
  }
  function progress() {
    let have = 0, total = 0;
    for (const f of kFiles) {
      have += arrived[f] || 0;
      total += kFileBytes[f] || 0;
    }
    if (total <= 0) return;
    const share = Math.min(1, have / total);
    const percent = Math.floor(share * 100);
    if (percent === shown) return;
    shown = percent;
    if (bar) bar.style.width = (share * 100).toFixed(1) + '%';
    show(share < 1 ? said('page.downloading').replace('{percent}', percent) : said('page.starting'));
  }

  // The response, its body counted as it streams through.
  async function fetchCounted(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    arrived[name] = 0;
    if (!response.body || typeof ReadableStream !== 'function') {
      const bytes = await response.arrayBuffer();
      arrived[name] = bytes.byteLength;
      progress();
      return new Response(bytes, { headers: response.headers });
    }
    const reader = response.body.getReader();
    const counted = new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) {
          controller.close();
          return;
        }
        arrived[name] += value.byteLength;
        progress();
        controller.enqueue(value);
      },
      cancel(reason) { return reader.cancel(reason); },
    });
    return new Response(counted, { headers: response.headers });
  }

  function failed(e) {
    console.error('contrail: the game could not be downloaded: ' + (e && e.message ? e.message : e));
    show(said('page.not_downloaded'));
    if (headless) document.title = 'contrail exit 1';
  }

  progress();
  const wasm = fetchCounted('contrail.wasm');
  const compiled = wasm.then((response) => {
    const type = response.headers.get('Content-Type') || '';
    // Streaming compilation needs the server to name the type; otherwise the
    // whole file is compiled once it is in.
    if (WebAssembly.compileStreaming && /^application\/wasm\b/.test(type)) return WebAssembly.compileStreaming(response);
    return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  });
  const data = fetchCounted('contrail.data').then((response) => response.arrayBuffer());
  const code = fetchCounted('contrail.js').then((response) => response.text());
  compiled.then(() => mark('compiled'), failed);
  Promise.all([wasm, data, code]).then(() => mark('responses'), () => {});

  Module.setStatus = () => {};
  // The program's own loading hands over its imports here and waits.
  Module.instantiateWasm = (imports, receive) => {
    compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch(failed);
    return {};
  };

  const started = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    mark('started');
    // A headless run draws nothing: its loading screen ends here; the
    // player's ends with the first frame drawn.
    if (headless) window.contrailHideLoader();
    if (started) started();
  };
  let registered = false;
  window.contrailHideLoader = () => {
    if (loader) loader.hidden = true;
    // Offline play: the service worker keeps its own copy of every file. It
    // is registered once the game is on the screen, so that its downloads
    // neither compete with the game's own nor hold up the first frame.
    if (registered || headless || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
    registered = true;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('contrail: offline play unavailable: ' + e));
  };

  Promise.all([code, data]).then(([text, bytes]) => {
    // The data package asks for its file here before it would fetch it.
    Module.getPreloadedPackage = (name) => (name.split('/').pop() === 'contrail.data' ? bytes : null);
    const script = document.createElement('script');
    script.text = text;
    mark('code');
    document.body.appendChild(script);
  }, failed);

})();
