// Stored settings in the browser: SDL's per-user folder (/libsdl) is kept in IndexedDB. It is
// read back before the game starts; web/page.js writes it out after each change. Without
// IndexedDB (a private window may refuse it) the game starts from defaults. Linked with --pre-js.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('wb-stored-settings');
  FS.syncfs(true, function (error) {
    if (error) {
      err('[warning] Stored settings could not be read from the browser (' +
          (error.message || error) + '); starting from defaults');
    }
    removeRunDependency('wb-stored-settings');
  });
});
