// The page's side of the browser backend (src/platform/backend/web_page.cpp): functions the
// engine calls, and the listeners that report to it. Linked with --js-library.

mergeInto(LibraryManager.library, {
  $WbPage: {
    insets: [0, 0, 0, 0],  // CSS pixels: left, top, right, bottom
    box: {left: 0, top: 0, width: 0, height: 0},  // the canvas, CSS pixels
    audioWasRunning: false,
    syncing: false,
    pending: 0,
    db: null,
    idleWaiters: [],

    audioContext: function () {
      return Module['SDL2'] && Module['SDL2'].audioContext;
    },

    // A hidden page pauses the game (AppFocus) and stops the sound device altogether; so does
    // a phone held sideways, which shows the turn-your-phone picture (shell.html) instead.
    sideways: null,
    setShown: function (shown) {
      shown = shown && !(WbPage.sideways && WbPage.sideways.matches);
      Module['_wbPageVisible'](shown ? 1 : 0);
      var context = WbPage.audioContext();
      if (!context) return;
      if (!shown && context.state === 'running') {
        WbPage.audioWasRunning = true;
        context.suspend();
      } else if (shown && WbPage.audioWasRunning) {
        WbPage.audioWasRunning = false;
        context.resume();
      }
    },

    // The canvas's layout, measured when it changes (reading it each frame would force the
    // browser to lay the page out each frame). env(safe-area-inset-*) can only be read
    // through an element that uses it.
    measure: function () {
      var probe = WbPage.probe;
      if (!probe) {
        probe = WbPage.probe = document.createElement('div');
        probe.style.cssText =
          'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
          'padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
          'env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(probe);
      }
      var style = getComputedStyle(probe);
      WbPage.insets = [style.paddingLeft, style.paddingTop, style.paddingRight,
        style.paddingBottom].map(function (v) { return parseFloat(v) || 0; });
      var box = Module['canvas'].getBoundingClientRect();
      WbPage.box = {left: box.left, top: box.top, width: box.width, height: box.height};
    },

    // Calls an exported C function with a string as its first argument.
    withText: function (fn, text, more) {
      var size = lengthBytesUTF8(text) + 1;
      var pointer = _malloc(size);
      stringToUTF8(text, pointer, size);
      try {
        return fn.apply(null, [pointer].concat(more || []));
      } finally {
        _free(pointer);
      }
    },

    whenStorageIdle: function () {
      if (!WbPage.syncing) return Promise.resolve();
      return new Promise(function (resolve) { WbPage.idleWaiters.push(resolve); });
    },
  },

  $WbPage__deps: ['malloc', 'free'],
  // SDL's audio code calls the last two from its inline JS: keep them linked.
  wb_page_install__deps: ['$WbPage', '$autoResumeAudioContext', '$dynCall'],
  wb_page_install: function () {
    var visible = function () { return document.visibilityState !== 'hidden'; };
    document.addEventListener('visibilitychange', function () { WbPage.setShown(visible()); });
    window.addEventListener('pagehide', function () { WbPage.setShown(false); });
    window.addEventListener('pageshow', function () { WbPage.setShown(visible()); });
    WbPage.sideways = window.matchMedia(
        '(orientation: landscape) and (max-height: 600px) and (pointer: coarse)');
    WbPage.sideways.addEventListener('change', function () { WbPage.setShown(visible()); });
    if (WbPage.sideways.matches) WbPage.setShown(false);

    // Browsers start sound only from a gesture, and mobile ones count it when the touch
    // ends: try on every kind of press and release.
    var resume = function () {
      var context = WbPage.audioContext();
      if (context && context.state === 'suspended' && visible()) context.resume();
    };
    ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'mousedown', 'keydown'].forEach(
      function (type) { document.addEventListener(type, resume, true); });

    var canvas = Module['canvas'];
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    canvas.addEventListener('selectstart', function (e) { e.preventDefault(); });

    // Clips waiting to be made (the level's music) are made in the page's idle time between
    // frames, so that no frame waits for them; the timeout keeps them coming on a page that
    // is never idle. Without idle callbacks (Safari) each frame makes a few milliseconds' worth.
    if (typeof requestIdleCallback === 'function') {
      Module['_wbClipsInIdleTime']();
      var idle = function (deadline) {
        var ms = deadline.didTimeout ? 2 : Math.min(deadline.timeRemaining() - 1, 10);
        if (ms > 0.5) Module['_wbWorkClips'](ms);
        requestIdleCallback(idle, {timeout: 200});
      };
      requestIdleCallback(idle, {timeout: 200});
    }

    WbPage.measure();
    // A turned phone, a browser bar that hides, a notch that moves: all resize one of these.
    if (typeof ResizeObserver !== 'undefined') {
      var observer = new ResizeObserver(function () { WbPage.measure(); });
      observer.observe(WbPage.probe, {box: 'border-box'});
      observer.observe(canvas);
    }
    window.addEventListener('resize', WbPage.measure);

    // For automated tests and tools driving the page.
    Module['wbObjectCentre'] = function (path) {
      var out = _malloc(8);
      var found = WbPage.withText(Module['_wbObjectCentre'], String(path), [out]);
      var xy = [HEAPF32[out >> 2], HEAPF32[(out >> 2) + 1]];
      _free(out);
      return found ? {x: WbPage.box.left + xy[0], y: WbPage.box.top + xy[1]} : null;
    };
    Module['wbSafeArea'] = function () {
      var out = _malloc(16);
      Module['_wbSafeArea'](out);
      var v = Array.prototype.slice.call(HEAPF32.subarray(out >> 2, (out >> 2) + 4));
      _free(out);
      return {left: v[0], top: v[1], right: v[2], bottom: v[3]};
    };
    Module['wbSetting'] = function (key, value) {
      if (value !== undefined) WbPage.withText(Module['_wbSetSetting'], String(key), [value | 0]);
      return WbPage.withText(Module['_wbGetSetting'], String(key), [0]);
    };
    Module['wbStorageIdle'] = WbPage.whenStorageIdle;
    Module['wbCount'] = function (tag) { return WbPage.withText(Module['_wbCount'], String(tag)); };
    Module['wbButtons'] = function () { return JSON.parse(UTF8ToString(Module['_wbButtons']())); };
    Module['wbCall'] = function (path, op, arg) {
      var size = lengthBytesUTF8(String(op)) + 1, text = _malloc(size);
      stringToUTF8(String(op), text, size);
      var kind = arg === undefined ? 0 : Number.isInteger(arg) ? 1 : 2;
      try {
        return !!WbPage.withText(Module['_wbCall'], String(path), [text, kind, +arg || 0]);
      } finally {
        _free(text);
      }
    };
  },

  wb_page_metrics__deps: ['$WbPage'],
  wb_page_metrics: function (out) {
    var canvas = Module['canvas'], box = WbPage.box, at = out >> 2;
    for (var i = 0; i < 4; ++i) HEAPF32[at + i] = WbPage.insets[i];
    HEAPF32[at + 4] = box.width;
    HEAPF32[at + 5] = box.height;
    HEAPF32[at + 6] = canvas.width;
    HEAPF32[at + 7] = canvas.height;
  },

  wb_page_first_frame: function () {
    var status = document.getElementById('status');
    if (status) status.hidden = true;
  },

  // Applies one write's changes to the lasting copy of the settings file in IndexedDB, in one
  // transaction that reads the file as it is there now: another tab's keys stay, as another
  // game's do on a desktop. The transaction starts at once, so a reload right after a write
  // finds it done; writes that come meanwhile queue behind it, in order. The entries have
  // the shape the browser's file system keeps (web/storage.js reads them at the start).
  wb_storage_write__deps: ['$WbPage', '$IDBFS'],
  wb_storage_write: function (pathPointer, changesPointer) {
    var path = UTF8ToString(pathPointer);
    var changes = JSON.parse(UTF8ToString(changesPointer));
    var failed = function (error) {
      var why = (error && (error.message || error.name)) || String(error);
      WbPage.withText(Module['_wbStorageSyncFailed'], String(why));
    };
    var finished = function () {
      WbPage.pending -= 1;
      if (WbPage.pending === 0) {
        WbPage.syncing = false;
        WbPage.idleWaiters.splice(0).forEach(function (resolve) { resolve(); });
      }
    };
    WbPage.pending = (WbPage.pending || 0) + 1;
    WbPage.syncing = true;
    // Also noted in localStorage, which keeps it at once: a reload that cuts the transaction
    // short finds it there, and web/storage.js applies it at the next start.
    var note = 'wb-settings-pending-' + Date.now() + '-' + Math.random().toString(36).slice(2);
    try {
      localStorage.setItem(note, JSON.stringify({path: path, changes: changes}));
    } catch (e) {
      note = null;
    }
    var forget = function () {
      if (!note) return;
      try {
        localStorage.removeItem(note);
      } catch (e) {
        // Applied once more at the next start: the same keys, the same values.
      }
    };
    var apply = function (db) {
      var transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        failed(e);
        finished();
        return;
      }
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      var now = new Date();
      // The folders on the way, as the file system lists them below its mount point.
      var mount = '/libsdl';
      var parts = path.slice(mount.length + 1).split('/');
      for (var i = 1; i < parts.length; ++i)
        store.put({timestamp: now, mode: 16877}, mount + '/' + parts.slice(0, i).join('/'));
      var request = store.get(path);
      request.onsuccess = function () {
        var values = {};
        var entry = request.result;
        if (entry && entry.contents && !changes.cleared) {
          try {
            var text = new TextDecoder().decode(entry.contents);
            var parsed = JSON.parse(text);
            if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) values = parsed;
          } catch (e) {
            // A damaged copy is replaced by what this tab knows.
          }
        }
        Object.keys(changes.set).forEach(function (key) { values[key] = changes.set[key]; });
        changes.deleted.forEach(function (key) { delete values[key]; });
        var keys = Object.keys(values).sort();
        var lines = keys.map(function (key) {
          return '  ' + JSON.stringify(key) + ': ' + values[key];
        });
        var body = keys.length ? '{\n' + lines.join(',\n') + '\n}\n' : '{}\n';
        store.put({timestamp: now, mode: 33188, contents: new TextEncoder().encode(body)}, path);
        if (transaction.commit) transaction.commit();
      };
      transaction.oncomplete = function () {
        forget();
        finished();
      };
      transaction.onabort = transaction.onerror = function (event) {
        if (event && event.preventDefault) event.preventDefault();
        failed(transaction.error || 'the write was abandoned');
        if (event.type === 'abort') finished();
      };
    };
    if (WbPage.db) {
      apply(WbPage.db);
      return;
    }
    IDBFS.getDB('/libsdl', function (error, db) {
      if (error) {
        failed(error);
        finished();
        return;
      }
      WbPage.db = db;
      apply(db);
    });
  },

  // A file for the player: the system's share sheet where the browser offers one for files
  // (phones), else a download. Answers the engine (1 shared, 2 downloaded, 3 the share sheet was
  // closed, 4 failed with a reason); the file leaves the page's memory either way.
  wb_hand_over_file__deps: ['$WbPage', '$FS'],
  wb_hand_over_file: function (pathText, nameText, typeText, token) {
    var path = UTF8ToString(pathText), name = UTF8ToString(nameText);
    var answer = function (result, detail) {
      WbPage.withText(Module['_wbFileHandedOver'], String(detail || ''), [token, result]);
    };
    var file;
    try {
      var bytes = FS.readFile(path);
      FS.unlink(path);
      file = new File([bytes], name, {type: UTF8ToString(typeText)});
    } catch (e) {
      answer(4, 'the file could not be read back (' + (e.message || e) + ')');
      return;
    }
    var download = function () {
      try {
        var url = URL.createObjectURL(file);
        var link = document.createElement('a');
        link.href = url;
        link.download = name;
        link.style.display = 'none';
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
        answer(2);
      } catch (e) {
        answer(4, 'the browser refused the download (' + (e.message || e) + ')');
      }
    };
    var shared = {files: [file], title: 'Whirlboom'};
    if (navigator.share && navigator.canShare && navigator.canShare(shared)) {
      navigator.share(shared).then(function () { answer(1); }, function (e) {
        // Closed by the player: nothing to do. Refused (no gesture, no permission): download.
        if (e && e.name === 'AbortError') answer(3); else download();
      });
    } else {
      download();
    }
  },

  wb_vibrate: function (milliseconds) {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
  },

  wb_open_url: function (url) {
    // No opener: the opened page cannot reach back into the game's.
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  },

  // A restored context starts without extensions; the shaders need theirs again.
  wb_gl_restore_extensions__deps: ['$GL'],
  wb_gl_restore_extensions: function () {
    var context = GL.currentContext;
    if (!context) return;
    context.initExtensionsDone = false;
    GL.initExtensions(context);
  },
});
