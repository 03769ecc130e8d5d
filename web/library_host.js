// The page's side of the canvas host (platform/web/window_system.cpp), linked into the viewer
// as an emscripten JavaScript library: full screen asked of the browser for the whole page
// (the canvas with its bars, and the boxes and page that may follow it), and the wait for the
// next animation frame that hands control back to the browser after every present.

mergeInto(LibraryManager.library, {
  host_web_request_fullscreen: function () {
    if (typeof document === 'undefined') return 0;
    var page = document.documentElement;
    if (!page.requestFullscreen) return 0;
    // Refused (no gesture, or not allowed here): the report goes on in the page.
    page.requestFullscreen().catch(function () {});
    return 1;
  },

  // SDL's WebAudio output (in SDL's own JavaScript) calls these two; emscripten's port of SDL
  // would ask for them, the SDL built here cannot.
  host_web_wait_frame__deps: ['$autoResumeAudioContext', '$dynCall'],
  // A page that sets Module.frameTimer (the benchmark does) learns when each frame's work
  // begins (the wake-up from the previous wait) and ends (the next wait, after the present).
  // Asyncify calls this function again when it resumes the program, but the function given to
  // handleSleep only when the program goes to sleep: the end is taken there.
  host_web_wait_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      if (Module['frameTimer']) Module['frameTimer'].workDone(performance.now());
      if (typeof requestAnimationFrame === 'function') {
        requestAnimationFrame(function () {
          if (Module['frameTimer']) Module['frameTimer'].workStarts(performance.now());
          wakeUp(0);
        });
      } else {
        setTimeout(function () { wakeUp(0); }, 16);
      }
    });
  },
});
