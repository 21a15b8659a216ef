// The page around the game: starts the program either headless, as the
// command line does (index.html?headless=1&seed=N&script=URL&trace=console,
// or ?headless=1&replay=URL&trace=console to re-simulate a replay),
// or as the player's game.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const headless = params.get('headless') === '1';
  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');

  function say(text) { if (status) status.textContent = text; }
  function finish(code) { document.title = 'contrail exit ' + code; }

  // Files in the program's virtual file system live where the program looks.
  const storeRoot = '/store';

  function mountStore(name) {
    const dir = storeRoot + '/' + name;
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    return new Promise((resolve) => FS.syncfs(true, (err) => {
      if (err) console.error('contrail: the browser store "' + name + '" could not be read: ' + err);
      resolve(dir);
    }));
  }

  function saveStore() {
    return new Promise((resolve) => FS.syncfs(false, (err) => {
      if (err) console.error('contrail: the browser store could not be written: ' + err);
      resolve();
    }));
  }
  // The program asks for this after each save of its preferences or database.
  window.contrailSaveStore = () => { saveStore(); };

  // Runs main with the given arguments; its exit status, also when the
  // program ends through exit().
  function runMain(args) {
    let exitCode;
    Module.onExit = (c) => { exitCode = c; };
    try {
      const r = Module.callMain(args);
      if (exitCode === undefined) exitCode = r;
    } catch (e) {
      if (e && e.name === 'ExitStatus') exitCode = e.status;
      else if (exitCode === undefined) { console.error('contrail: ' + e); exitCode = 1; }
    }
    return exitCode === undefined ? 1 : exitCode;
  }

  async function runHeadless() {
    const args = ['--headless'];
    const flag = (name, option) => { if (params.has(name)) args.push(option, params.get(name)); };
    flag('seed', '--seed');
    flag('games', '--games');
    flag('max-seconds', '--max-seconds');
    if (serverParam() !== null) args.push('--server', serverParam());
    if (params.get('autopilot') === '1') args.push('--autopilot');
    if (params.has('trace')) {
      if (params.get('trace') !== 'console') {
        console.error('contrail: trace=' + params.get('trace') + ': the page writes traces only to the console (trace=console)');
        return 2;
      }
      args.push('--trace', '-');
    }
    // A script or a replay is fetched and read from a working folder under
    // its own name, so that messages name it as `contrail --script NAME` and
    // `--replay NAME` do. False when it cannot be had.
    const stage = async (what, option, folder, fallback, read) => {
      const url = params.get(what);
      let data;
      try {
        const response = await fetch(url, {cache: 'no-store'});
        if (!response.ok) throw new Error('HTTP ' + response.status);
        data = await read(response);
      } catch (e) {
        console.error('contrail: ' + url + ': cannot read the ' + what + ' (' + e.message + ')');
        return false;
      }
      const name = url.split('?')[0].split('/').pop() || fallback;
      FS.mkdirTree(folder);
      FS.writeFile(folder + '/' + name, data);
      FS.chdir(folder);
      args.push(option, name);
      return true;
    };
    if (params.has('script') && !(await stage('script', '--script', '/scripts', 'script.txt', (r) => r.text()))) {
      return 2;
    }
    if (params.has('replay') &&
        !(await stage('replay', '--replay', '/replays', 'game.replay', async (r) => new Uint8Array(await r.arrayBuffer())))) {
      return 2;
    }
    const dir = await mountStore(params.get('data') || 'contrail');
    args.push('--data-dir', dir);
    const started = performance.now();
    const code = runMain(args);
    // How long the run itself took, without loading the page (for the benchmarks).
    window.contrailRunSeconds = (performance.now() - started) / 1000;
    await saveStore();
    return code;
  }

  // The page's own words (its covers over the game, its messages, the
  // loader's), in every language of the game's string tables: scripts/web
  // writes them in from the tables.
  const kStrings = {/*@PAGE_STRINGS@*/};
  // The language the game speaks once it runs (it tells the page), before
  // that the first of the browser's that the game has, else English: as the
  // game matches them (Portuguese is pt-BR, Simplified Chinese zh-Hans,
  // Traditional none).
  function pageLanguage() {
    if (window.contrailLanguage && kStrings[window.contrailLanguage]) return window.contrailLanguage;
    const names = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
    for (const name of names) {
      const parts = String(name).toLowerCase().split(/[.@]/)[0].split(/[-_]/);
      if (parts[0] === 'pt') return 'pt-BR';
      if (parts[0] === 'zh') {
        if (!parts[1] || ['hans', 'cn', 'sg'].includes(parts[1])) return 'zh-Hans';
        continue;
      }
      if (parts[0].length === 2 && kStrings[parts[0]]) return parts[0];
    }
    return 'en';
  }
  function text(key) {
    const table = kStrings[pageLanguage()] || {};
    return table[key] || (kStrings.en || {})[key] || key;
  }
  window.contrailText = text;
  // The page's title and its manifest (name and description) speak the language too.
  function speakPage() {
    const lang = pageLanguage();
    document.documentElement.lang = lang;
    document.title = text('app.name');
    const manifest = document.querySelector('link[rel=manifest]');
    if (manifest) manifest.href = lang === 'en' ? 'manifest.webmanifest' : 'manifest-' + lang + '.webmanifest';
    const links = document.querySelectorAll('#gate .links a');
    if (links.length === 2) {
      links[0].textContent = text('policy.privacy');
      links[1].textContent = text('policy.terms');
    }
  }
  speakPage();

  // A replay travels in the page's own address: #replay= and its bytes in
  // base64url (RFC 4648, no padding), so a short one needs no server.
  const kReplayHash = '#replay=';

  function toBase64Url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The bytes of a #replay= address; null when there is none; throws on text
  // that is not base64url.
  function replayFromHash() {
    if (!location.hash.startsWith(kReplayHash)) return null;
    const data = location.hash.slice(kReplayHash.length);
    if (!/^[A-Za-z0-9_-]*$/.test(data) || data.length % 4 === 1) throw new Error('not base64url');
    const binary = atob(data.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The link that opens `bytes` on the watch screen: this page's own address.
  function replayLink(bytes) {
    return location.origin + location.pathname + kReplayHash + toBase64Url(bytes);
  }

  // ?server=URL: the online services for this visit, over the game's own
  // address; only this page's own site or this machine, so that a link can
  // never send a player's runs anywhere else. Null when none is given.
  function serverParam() {
    if (!params.has('server')) return null;
    const given = params.get('server');
    if (given === '') return '';
    let url;
    try { url = new URL(given); } catch (e) { url = null; }
    const local = url && ['127.0.0.1', 'localhost', '[::1]'].includes(url.hostname);
    if (!url || !/^https?:$/.test(url.protocol) || (!local && url.origin !== location.origin)) {
      console.error('contrail: server=' + given + ': the page calls only its own site or this machine');
      return null;
    }
    return url.href;
  }

  // A run of the world leaderboard, on the watch screen: through its link.
  window.contrailWatchReplay = (bytes) => { location.href = replayLink(bytes); };

  // A replay file dropped on the page, or chosen with the file picker
  // (Ctrl+O), opens on the watch screen through its link.
  function acceptReplayFiles() {
    const watchFile = (file) => {
      if (!file) return;
      // The reader refuses more; the link would be longer than browsers keep.
      if (file.size > 1024 * 1024) { say(text('page.bad_file')); return; }
      file.arrayBuffer().then((buffer) => { location.href = replayLink(new Uint8Array(buffer)); },
                              () => say(text('page.bad_file')));
    };
    addEventListener('dragover', (e) => {
      if (!e.dataTransfer || !Array.from(e.dataTransfer.types).includes('Files')) return;
      e.preventDefault();
      say(text('page.drop'));
    });
    addEventListener('dragleave', () => say(''));
    addEventListener('drop', (e) => {
      e.preventDefault();
      say('');
      watchFile(e.dataTransfer && e.dataTransfer.files[0]);
    });
    const picker = document.createElement('input');
    picker.type = 'file';
    picker.accept = '.replay,application/octet-stream';
    picker.hidden = true;
    picker.addEventListener('change', () => watchFile(picker.files[0]));
    document.body.appendChild(picker);
    addEventListener('keydown', (e) => {
      if ((e.ctrlKey || e.metaKey) && (e.key === 'o' || e.key === 'O')) {
        e.preventDefault();
        picker.click();
      }
    }, { capture: true });
    // A replay link opened in this tab while it plays.
    addEventListener('hashchange', () => { if (location.hash.startsWith(kReplayHash)) location.reload(); });
  }

  // The watch screen's Share: the link to the replay watched, to the system's
  // share sheet where the browser has one, else to the clipboard.
  window.contrailShareReplay = (bytes) => {
    const url = replayLink(bytes);
    window.contrailSharedLink = url;
    if (navigator.share) {
      navigator.share({ title: text('app.name'), url }).catch(() => {});
      return;
    }
    if (navigator.clipboard) navigator.clipboard.writeText(url).catch(() => {});
  };

  function cover(id, title, text, button, onButton) {
    const el = document.getElementById(id);
    if (!el) return null;
    el.querySelector('h1').textContent = title;
    const p = el.querySelector('p');
    if (p) {
      p.textContent = text || '';
      p.hidden = !text;
    }
    const links = el.querySelector('.links');
    if (links) links.hidden = !text;
    const b = el.querySelector('button');
    if (b) {
      b.textContent = button || '';
      b.hidden = !button;
      b.onclick = onButton || null;
    }
    el.hidden = false;
    return el;
  }

  // A phone's Back (button or gesture) goes back in the page's history: an
  // entry of the page's own takes it, and it becomes the game's Back. The
  // entry is added after the player's first touch or key, since browsers
  // skip entries a page adds before anyone used it.
  function catchBack() {
    const own = (state) => !!state && state.contrail === 'game';
    let armed = false, leaving = false;
    const arm = () => {
      if (armed) return;
      armed = true;
      // A reload finds itself on the entry already.
      if (!own(history.state)) history.pushState({ contrail: 'game' }, '');
    };
    for (const type of ['pointerdown', 'touchend', 'keydown']) addEventListener(type, arm, { capture: true });
    addEventListener('popstate', (e) => {
      if (leaving || own(e.state) || window.contrailGameOver) return;
      history.pushState({ contrail: 'game' }, '');
      Module._contrail_web_back();
    });
    // The player asked to leave (the game's Quit): the page goes back past its own entry.
    return () => {
      leaving = true;
      if (armed && history.length > 2) history.go(-2);
    };
  }

  // Held sideways, a phone shows the game as a strip: the page covers it
  // (the game pauses under the cover) until the phone is upright again.
  function watchSideways() {
    const coarse = matchMedia('(pointer: coarse)');
    const turn = document.getElementById('turn');
    let shown = false;
    const check = () => {
      const sideways = coarse.matches && innerWidth > innerHeight;
      if (sideways === shown || window.contrailGameOver) return;
      shown = sideways;
      if (turn) {
        turn.querySelector('h1').textContent = text('page.turn');
        turn.hidden = !sideways;
      }
      Module._contrail_web_cover(sideways ? 1 : 0);
    };
    addEventListener('resize', check);
    addEventListener('orientationchange', check);
    check();
  }

  // The first Play on a phone asks for the whole screen, upright; a browser
  // that refuses either leaves the page as it is.
  function askFullscreen() {
    if (!matchMedia('(pointer: coarse)').matches) return;
    const root = document.documentElement;
    if (!root.requestFullscreen || document.fullscreenElement) return;
    window.contrailFullscreenAsked = true;
    root.requestFullscreen({ navigationUI: 'hide' })
      .then(() => (screen.orientation && screen.orientation.lock ? screen.orientation.lock('portrait') : null))
      .catch(() => {});
  }

  async function runGame() {
    const dir = await mountStore('contrail');
    window.contrailAudio = makeAudio();
    window.contrailFirstFrame = () => {
      say('');
      if (window.contrailHideLoader) window.contrailHideLoader();
      window.contrailFirstFrameMs = performance.now();
    };
    window.contrailNoWebGL = () => say(text('page.no_webgl'));
    const leave = catchBack();
    window.contrailFirstPlay = askFullscreen;
    window.contrailGameEnded = (consented) => {
      // The watch screen left: back to the player's own game.
      if (window.contrailWatching) {
        location.href = location.origin + location.pathname + location.search;
        return;
      }
      window.contrailGameOver = true;
      const turn = document.getElementById('turn');
      if (turn) turn.hidden = true;
      if (!consented) {
        // Nothing was stored, so a fresh start asks again.
        speakPage();
        cover('gate', text('page.declined.title'), text('page.declined.text'), text('page.declined.button'),
              () => location.reload());
        return;
      }
      cover('gate', text('page.left.title'), '', text('page.left.button'), () => location.reload());
      leave();
    };
    // The page hidden or closed: what the game saved reaches the store.
    addEventListener('pagehide', () => saveStore());
    const args = ['--data-dir', dir];
    if (serverParam() !== null) args.push('--server', serverParam());
    acceptReplayFiles();
    let shared = null;
    try {
      shared = replayFromHash();
    } catch (e) {
      console.error('contrail: the replay link: ' + e.message);
      say(text('page.bad_link'));
      return;
    }
    if (shared) {
      // Watched from the page's memory, under a name of its own; the
      // player's store is left as it is.
      FS.mkdirTree('/replays');
      FS.writeFile('/replays/shared.replay', shared);
      args.push('--replay', '/replays/shared.replay');
      window.contrailWatching = true;
    }
    // trace=console also works for the player's game: its trace lines go to
    // the console, and contrailState() writes a state line.
    if (params.get('trace') === 'console') {
      args.push('--trace', '-');
      window.contrailState = () => Module._contrail_web_state();
    }
    const code = runMain(args);
    if (code !== 0) say(shared ? text('page.bad_file') : text('page.not_started'));
    else if (!window.contrailGameOver) watchSideways();
  }

  // The game's sound: one audio context, started by the first touch, click or
  // key (browsers allow no sound before); without Web Audio, silence. Every
  // change of level is a glide, never a jump (a jump mid-wave is a click):
  // each voice and the whole game follow their new level with the same 40 ms
  // time constant as the desktop's mixer, and a voice stopped fades out
  // before it ends. A held game (its pause, its countdown) fades out and
  // waits; a hidden page fades out before the context is suspended.
  function makeAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return null;
    let ctx;
    try { ctx = new Context(); } catch (e) { return null; }
    const kFade = 0.04;
    const kSteerPitch = 0.04, kSecondRotor = 1.0037;
    // Long enough after a fade's start for it to be silent (five time constants).
    const kFadeOut = 5 * kFade;
    const buffers = new Map(), voices = new Map();
    // game: everything the game plays; master: the page's own fade.
    const master = ctx.createGain(), game = ctx.createGain();
    game.connect(master).connect(ctx.destination);
    let played = 0;
    let hidden = false, held = false;
    let suspendTimer = 0;
    const glide = (param, value) => {
      param.cancelScheduledValues(ctx.currentTime);
      param.setTargetAtTime(value, ctx.currentTime, kFade);
    };
    const unlock = () => { if (!hidden && ctx.state === 'suspended') ctx.resume().catch(() => {}); };
    for (const type of ['touchend', 'mousedown', 'keydown', 'pointerdown']) addEventListener(type, unlock, { capture: true });
    return {
      clip(id, samples, rate) {
        const b = ctx.createBuffer(1, samples.length, rate);
        // Copied straight from the program's memory (a copy through an
        // iterator took a fifth of the time to the first frame).
        b.copyToChannel(samples, 0);
        buffers.set(id, b);
      },
      play(source, clip, volume, pitch, loop) {
        if (source) this.stop(source);
        const b = buffers.get(clip);
        // A one-shot before the sound is started is dropped; a source's clip
        // (the music) waits in the suspended context and plays once it starts.
        if (!b || (!source && ctx.state !== 'running')) return;
        const node = ctx.createBufferSource(), gain = ctx.createGain();
        node.buffer = b;
        node.loop = loop;
        node.playbackRate.value = pitch;
        // A loop comes in from silence; a one-shot starts from its own start.
        if (loop) {
          gain.gain.value = 0;
          glide(gain.gain, volume);
        } else {
          gain.gain.value = volume;
        }
        node.connect(gain).connect(game);
        node.start();
        ++played;
        if (source) {
          voices.set(source, { node, gain });
          node.onended = () => { if (voices.get(source) && voices.get(source).node === node) voices.delete(source); };
        }
      },
      set(source, volume, pitch, loop) {
        const v = voices.get(source);
        if (!v) return;
        glide(v.gain.gain, volume);
        v.pitch = pitch;
        v.node.playbackRate.value = pitch * (1 + kSteerPitch * (v.steer || 0));
        if (v.second) v.second.playbackRate.value = v.node.playbackRate.value * kSecondRotor;
        v.node.loop = loop;
      },
      // The plane's engine, and how hard it turns (0 to 1): as the desktop's
      // mixer has it, its pitch rises by up to 4 % and its tone filter opens
      // in a turn, and a second rotor a hair off its pitch gives it a shimmer
      // that never repeats with the loop.
      engine(source, steer) {
        const v = voices.get(source);
        if (!v) return;
        if (!v.second) {
          v.pitch = v.node.playbackRate.value;
          v.tone = ctx.createBiquadFilter();
          v.tone.type = 'lowpass';
          v.tone.Q.value = 0.5;
          v.node.disconnect();
          v.node.connect(v.tone).connect(v.gain);
          v.second = ctx.createBufferSource();
          v.second.buffer = v.node.buffer;
          v.second.loop = true;
          const depth = ctx.createGain();
          depth.gain.value = 0.14;
          v.second.connect(depth).connect(v.tone);
          v.second.start();
        }
        v.steer = steer;
        const rate = v.pitch * (1 + kSteerPitch * steer);
        glide(v.node.playbackRate, rate);
        glide(v.second.playbackRate, rate * kSecondRotor);
        glide(v.tone.frequency, 1800 + 6000 * steer);
      },
      stop(source) {
        const v = voices.get(source);
        if (!v) return;
        voices.delete(source);
        glide(v.gain.gain, 0);
        for (const node of [v.node, v.second])
          if (node) try { node.stop(ctx.currentTime + kFadeOut); } catch (e) { /* already ended */ }
      },
      hold(yes) {
        if (yes === held) return;
        held = yes;
        glide(game.gain, yes ? 0 : 1);
      },
      state() { return ctx.state; },
      played() { return played; },
      // What the game is heard at now (0 while held), and the engine's turn
      // and pitch against its own, for the page's tests.
      level() { return game.gain.value * master.gain.value; },
      engineTurn() {
        for (const v of voices.values())
          if (v.second) return { steer: v.steer, pitch: v.node.playbackRate.value / v.pitch };
        return null;
      },
      suspend(yes) {
        hidden = yes;
        clearTimeout(suspendTimer);
        if (yes) {
          glide(master.gain, 0);
          suspendTimer = setTimeout(() => { if (hidden) ctx.suspend().catch(() => {}); }, kFadeOut * 1000 + 50);
        } else {
          unlock();
          glide(master.gain, 1);
        }
      },
    };
  }

  window.Module = {
    noInitialRun: true,
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized: () => {
      if (headless) {
        say('');
        runHeadless().then(finish, (e) => { console.error('contrail: ' + e); finish(1); });
      } else {
        runGame().catch((e) => { console.error('contrail: ' + e); say(text('page.not_started')); });
      }
    },
  };
})();
