// Stored settings in the browser: SDL's per-user folder (/libsdl) is kept in IndexedDB. It is
// read back before the game starts; web/page.js applies each write to it at once. A write
// that a reload cut short is still noted in localStorage and is applied here. Without
// IndexedDB (a private window may refuse it) the game starts from defaults. Linked with
// --pre-js.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('wb-stored-settings');
  var prefix = 'wb-settings-pending-';
  var pendingNotes = function () {
    var notes = [];
    try {
      for (var i = 0; i < localStorage.length; ++i) {
        var key = localStorage.key(i);
        if (key && key.indexOf(prefix) === 0) notes.push(key);
      }
    } catch (e) {
      return [];
    }
    return notes.sort();  // by the time they were written
  };
  // Applies the noted changes to the files they name; true when any was applied.
  var applyNotes = function (notes) {
    var applied = false;
    notes.forEach(function (key) {
      try {
        var note = JSON.parse(localStorage.getItem(key));
        var values = {};
        try {
          var parsed = JSON.parse(FS.readFile(note.path, {encoding: 'utf8'}));
          if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) values = parsed;
        } catch (e) {
          // No file yet, or a damaged one: the noted keys start it again.
        }
        if (note.changes.cleared) values = {};
        Object.keys(note.changes.set).forEach(function (k) { values[k] = note.changes.set[k]; });
        note.changes.deleted.forEach(function (k) { delete values[k]; });
        FS.mkdirTree(note.path.slice(0, note.path.lastIndexOf('/')));
        FS.writeFile(note.path, JSON.stringify(values, null, 2) + '\n');
        applied = true;
      } catch (e) {
        err('[warning] A stored setting noted before a reload could not be applied (' +
            (e.message || e) + ')');
      }
    });
    return applied;
  };
  var done = function () {
    removeRunDependency('wb-stored-settings');
  };
  FS.syncfs(true, function (error) {
    if (error) {
      err('[warning] Stored settings could not be read from the browser (' +
          (error.message || error) + '); starting from defaults');
      done();
      return;
    }
    var notes = pendingNotes();
    if (!applyNotes(notes)) {
      done();
      return;
    }
    FS.syncfs(false, function (error) {
      if (!error) {
        notes.forEach(function (key) {
          try {
            localStorage.removeItem(key);
          } catch (e) {
            // Applied again next time: the same keys, the same values.
          }
        });
      }
      done();
    });
  });
});
