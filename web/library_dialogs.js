// The page's side of the HTML dialog backend (platform/web/dialogs.cpp), linked into the
// viewer as an emscripten JavaScript library. Each dialog is a form in a layer that covers the
// page; its controls sit at their template places, converted from dialog units as the desktop
// converts them (4 horizontal units are 6 pixels, 8 vertical units 13) and scaled with the page
// (the --dialog-scale of page.css). What the user does is queued, and the program, waiting in
// dialog_web_wait, is woken inside the same event, so the user's gesture still holds while the
// dialog procedure and what it starts run.

mergeInto(LibraryManager.library, {
  $WebDialogs: {
    // The numbers of platform/web/dialogs.cpp's WebAction.
    CLICK: 1,
    SELECT: 2,
    ENTER: 3,
    CANCEL: 4,
    // The open forms, outermost first: {layer, form, controls, queue, wake, focusBefore}.
    forms: [],

    unitsX: function (units) {
      return Math.floor((units * 6 + 2) / 4);
    },
    unitsY: function (units) {
      return Math.floor((units * 13 + 4) / 8);
    },

    // Where dialogs go: the page's #dialogs element, else the body.
    host: function () {
      return document.getElementById('dialogs') || document.body;
    },

    // A layer over the page holding a box with a caption bar; returns {layer, box, body}.
    makeBox: function (caption, className, role) {
      var layer = document.createElement('div');
      layer.className = 'dialog-layer';
      var box = document.createElement('form');
      box.className = className;
      box.setAttribute('role', role);
      box.noValidate = true;
      var bar = document.createElement('div');
      bar.className = 'dialog-caption';
      var title = document.createElement('span');
      title.className = 'dialog-title';
      title.textContent = caption;
      bar.appendChild(title);
      box.appendChild(bar);
      box.setAttribute('aria-label', caption);
      var body = document.createElement('div');
      body.className = 'dialog-body';
      box.appendChild(body);
      layer.appendChild(box);
      box.addEventListener('submit', function (event) {
        event.preventDefault();
      });
      return { layer: layer, box: box, bar: bar, body: body };
    },

    // Queues an action of the user on form entry and wakes the program if it waits for one.
    post: function (entry, kind, id, index) {
      entry.queue.push([kind, id, index]);
      if (entry.wake) {
        var wake = entry.wake;
        entry.wake = null;
        wake();
      }
    },

    // The element of control index, and the one that takes input (a check box's input).
    element: function (depth, index) {
      return WebDialogs.forms[depth].controls[index];
    },
    input: function (depth, index) {
      var element = WebDialogs.element(depth, index);
      return element.querySelector('input') || element;
    },

    isPushButton: function (element) {
      return element && element.tagName === 'BUTTON' && element.hasAttribute('data-control');
    },

    // Enter on a focused push button is the browser's own click of it; anywhere else it is the
    // dialog's Enter. Escape is command 2 whatever has the focus.
    onKey: function (entry, event) {
      if (event.key === 'Enter') {
        if (WebDialogs.isPushButton(event.target)) return;
        event.preventDefault();
        WebDialogs.post(entry, WebDialogs.ENTER, 0, 0);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        WebDialogs.post(entry, WebDialogs.CANCEL, 0, 0);
      }
    },

    // A click on a push button or a check box; the check mark the browser toggled is set again
    // by the program from the dialog's own state.
    onClick: function (entry, event) {
      var target = event.target;
      if (!target.hasAttribute || !target.hasAttribute('data-control')) return;
      if (target.tagName === 'SELECT') return;
      WebDialogs.post(entry, WebDialogs.CLICK, +target.getAttribute('data-control'), 0);
    },

    onChange: function (entry, event) {
      var target = event.target;
      if (target.tagName !== 'SELECT') return;
      WebDialogs.post(entry, WebDialogs.SELECT, +target.getAttribute('data-control'),
                      target.selectedIndex);
    },

    place: function (element, x, y, cx, cy) {
      element.style.left = WebDialogs.unitsX(x) + 'px';
      element.style.top = WebDialogs.unitsY(y) + 'px';
      element.style.width = WebDialogs.unitsX(cx) + 'px';
      element.style.height = WebDialogs.unitsY(cy) + 'px';
    },

    makeControl: function (id, kind, text) {
      var element;
      if (kind === 'button' || kind === 'default-button') {
        element = document.createElement('button');
        element.type = 'button';
        element.className = 'dialog-button' + (kind === 'default-button' ? ' default' : '');
        element.textContent = text;
        element.setAttribute('data-control', id);
      } else if (kind === 'check' || kind === 'check3') {
        element = document.createElement('label');
        element.className = 'dialog-check';
        var box = document.createElement('input');
        box.type = 'checkbox';
        box.setAttribute('data-control', id);
        var label = document.createElement('span');
        label.textContent = text;
        element.appendChild(box);
        element.appendChild(label);
      } else if (kind === 'list') {
        element = document.createElement('select');
        element.className = 'dialog-list';
        element.setAttribute('data-control', id);
      } else if (kind === 'group') {
        element = document.createElement('fieldset');
        element.className = 'dialog-group';
        var legend = document.createElement('legend');
        legend.textContent = text;
        element.appendChild(legend);
      } else {
        element = document.createElement('div');
        element.className = 'dialog-static ' + (kind === 'static-center' ? 'center' : 'left');
        element.textContent = text;
      }
      element.setAttribute('data-kind', kind);
      if (id >= 0) element.id = 'dialog-control-' + id;
      return element;
    },
  },

  dialog_web_available: function () {
    return typeof document !== 'undefined' ? 1 : 0;
  },

  dialog_web_open__deps: ['$WebDialogs'],
  dialog_web_open: function (depth, caption, cx, cy) {
    var parts = WebDialogs.makeBox(UTF8ToString(caption), 'dialog', 'dialog');
    var entry = { layer: parts.layer, form: parts.box, controls: [], queue: [], wake: null,
                  focusBefore: document.activeElement };
    var close = document.createElement('button');
    close.type = 'button';
    close.className = 'dialog-close';
    close.setAttribute('aria-label', 'Close');
    close.textContent = '\u00d7';
    close.addEventListener('click', function () {
      WebDialogs.post(entry, WebDialogs.CANCEL, 0, 0);
    });
    parts.bar.appendChild(close);
    parts.body.style.width = WebDialogs.unitsX(cx) + 'px';
    parts.body.style.height = WebDialogs.unitsY(cy) + 'px';
    parts.box.addEventListener('keydown', function (event) { WebDialogs.onKey(entry, event); });
    parts.body.addEventListener('click', function (event) { WebDialogs.onClick(entry, event); });
    parts.body.addEventListener('change', function (event) { WebDialogs.onChange(entry, event); });
    parts.layer.hidden = true;
    WebDialogs.forms[depth] = entry;
    WebDialogs.host().appendChild(parts.layer);
  },

  dialog_web_add_control__deps: ['$WebDialogs'],
  dialog_web_add_control: function (depth, index, id, kind, text, x, y, cx, cy) {
    kind = UTF8ToString(kind);
    var element = WebDialogs.makeControl(id, kind, UTF8ToString(text));
    // A closed drop-down list is one line high, whatever the height of its list.
    WebDialogs.place(element, x, y, cx, kind === 'list' ? 13 : cy);
    if (cy <= 9) element.classList.add('one-line');
    var entry = WebDialogs.forms[depth];
    entry.controls[index] = element;
    entry.form.querySelector('.dialog-body').appendChild(element);
  },

  dialog_web_show_state__deps: ['$WebDialogs'],
  dialog_web_show_state: function (depth, index, enabled, check) {
    var element = WebDialogs.element(depth, index);
    var input = WebDialogs.input(depth, index);
    element.classList.toggle('disabled', !enabled);
    if ('disabled' in input) input.disabled = !enabled;
    if (input.type === 'checkbox') {
      input.checked = check !== 0;
      input.indeterminate = check === 2;
    }
  },

  dialog_web_clear_items__deps: ['$WebDialogs'],
  dialog_web_clear_items: function (depth, index) {
    WebDialogs.input(depth, index).textContent = '';
  },

  dialog_web_add_item__deps: ['$WebDialogs'],
  dialog_web_add_item: function (depth, index, text) {
    var option = document.createElement('option');
    option.textContent = UTF8ToString(text);
    WebDialogs.input(depth, index).appendChild(option);
  },

  dialog_web_select_item__deps: ['$WebDialogs'],
  dialog_web_select_item: function (depth, index, selection) {
    WebDialogs.input(depth, index).selectedIndex = selection;
  },

  dialog_web_show__deps: ['$WebDialogs'],
  dialog_web_show: function (depth) {
    var entry = WebDialogs.forms[depth];
    if (depth > 0) WebDialogs.forms[depth - 1].layer.inert = true;
    entry.layer.hidden = false;
    var first = entry.form.querySelector('.dialog-button.default:enabled') ||
                entry.form.querySelector('.dialog-body button:enabled');
    if (first) first.focus();
  },

  dialog_web_wait__deps: ['$WebDialogs'],
  dialog_web_wait: function (depth, action) {
    return Asyncify.handleSleep(function (wakeUp) {
      var entry = WebDialogs.forms[depth];
      var take = function () {
        var next = entry.queue.shift();
        HEAP32[action >> 2] = next[0];
        HEAP32[(action >> 2) + 1] = next[1];
        HEAP32[(action >> 2) + 2] = next[2];
        wakeUp(0);
      };
      if (entry.queue.length) take();
      else entry.wake = take;
    });
  },

  dialog_web_close__deps: ['$WebDialogs'],
  dialog_web_close: function (depth) {
    var entry = WebDialogs.forms[depth];
    entry.layer.remove();
    WebDialogs.forms.length = depth;
    if (depth > 0) WebDialogs.forms[depth - 1].layer.inert = false;
    if (entry.focusBefore && entry.focusBefore.focus) entry.focusBefore.focus();
  },

  dialog_web_message_box__deps: ['$WebDialogs'],
  dialog_web_message_box: function (text, caption, icon) {
    if (typeof document === 'undefined') return 0;
    text = UTF8ToString(text);
    caption = UTF8ToString(caption);
    return Asyncify.handleSleep(function (wakeUp) {
      var parts = WebDialogs.makeBox(caption, 'dialog message-box', 'alertdialog');
      var kinds = { 16: 'error', 32: 'question', 48: 'warning', 64: 'information' };
      var body = document.createElement('div');
      body.className = 'message-text' + (kinds[icon] ? ' icon-' + kinds[icon] : '');
      body.textContent = text;
      parts.body.appendChild(body);
      var ok = document.createElement('button');
      ok.type = 'button';
      ok.className = 'dialog-button default';
      ok.textContent = 'OK';
      parts.body.appendChild(ok);
      var below = WebDialogs.forms[WebDialogs.forms.length - 1];
      if (below) below.layer.inert = true;
      var focusBefore = document.activeElement;
      var answered = false;
      var answer = function (event) {
        if (event) event.preventDefault();
        if (answered) return;
        answered = true;
        parts.layer.remove();
        if (below) below.layer.inert = false;
        if (focusBefore && focusBefore.focus) focusBefore.focus();
        wakeUp(1);
      };
      ok.addEventListener('click', answer);
      parts.box.addEventListener('keydown', function (event) {
        if (event.key === 'Enter' || event.key === 'Escape') answer(event);
      });
      WebDialogs.host().appendChild(parts.layer);
      ok.focus();
    });
  },
});
