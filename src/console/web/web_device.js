// The browser side of the web device (see web_page.h), linked into the program's script. Each
// function hands its work to the page (Module.orvPage, set up by the page's script); the ones that
// wait suspend the program with Asyncify and resume it when their event has come.
mergeInto(LibraryManager.library, {
  orv_web_present: function(page, cursorX, cursorY, cursorVisible) {
    Module['orvPage'].present(HEAPU8, page, cursorX, cursorY, cursorVisible !== 0);
  },

  orv_web_wait_key: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['orvPage'].waitKey(function() { wakeUp(0); });
    });
  },

  orv_web_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['orvPage'].yieldTurn(function() { wakeUp(0); });
    });
  },

  orv_web_sleep: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      setTimeout(function() { wakeUp(0); }, ms);
    });
  },

  orv_web_now: function() { return performance.now(); },

  orv_web_sound: function(hz) { Module['orvPage'].sound(hz); },

  orv_web_no_sound: function() { Module['orvPage'].noSound(); },

  orv_web_click: function() { Module['orvPage'].click(); },

  orv_web_exit: function(code) {
    return Asyncify.handleSleep(function() { Module['orvPage'].ended(code); });
  },

  // The file layer flushes a file with fsync; here that keeps the folder in the browser's store.
  // The page's persist(folder) resolves once the store holds every file as it is now, and rejects
  // when the store refuses (full, or not allowed) or the file is not in the folder the store
  // keeps, which makes the flush fail with EIO, so a save that cannot be kept ends as a failed
  // write and the old file stays.
  fd_sync__deps: ['$SYSCALLS', '$FS'],
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    var stream;
    try {
      stream = SYSCALLS.getStreamFromFD(fd);
    } catch (e) {
      return {{{ cDefine('EBADF') }}};
    }
    var path = FS.getPath(stream.node);
    var folder = FS.isDir(stream.node.mode) ? path : path.slice(0, path.lastIndexOf('/')) || '/';
    return Asyncify.handleSleep(function(wakeUp) {
      Module['orvPage'].persist(folder).then(function() { wakeUp(0); },
                                             function() { wakeUp({{{ cDefine('EIO') }}}); });
    });
  },
});
