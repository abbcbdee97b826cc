// The page's side of the game's text entry (src/engine/web/WebBackend.cpp): a phone raises its on-screen
// keyboard only for a focused input element, and only when the page focuses it inside the player's gesture.
// So while the game edits a text box, the page's hidden input (#text-entry in index.html) holds the same
// text and takes the typing, whatever keyboard or input method makes it; each change is handed to the game
// as the characters taken off its end and those put on (quarvel_web_text_edit). Enter stays a key, which
// the backend's key handler takes. Linked into quarvel.js (--js-library).
mergeInto(LibraryManager.library, {
  $QuarvelText__deps: ["malloc", "free"],
  $QuarvelText: {
    element: null,
    // The text as the game has it, in code points (the game deletes a character, never half of one).
    last: [],
    listening: false,
    // The most one change hands over, as the input's own maxlength: whatever a keyboard sends, bounded.
    MOST: 64,

    input: function () {
      if (!QuarvelText.element) {
        QuarvelText.element = document.getElementById("text-entry");
      }
      var element = QuarvelText.element;
      if (element && !QuarvelText.listening) {
        QuarvelText.listening = true;
        element.addEventListener("input", QuarvelText.changed);
      }
      return element;
    },

    // What the input holds now against what the game has: the characters after their common start are
    // deleted, then the input's own put on. An input method composing a word changes it in place as well.
    changed: function () {
      var now = Array.from(QuarvelText.element.value).slice(0, QuarvelText.MOST);
      var last = QuarvelText.last;
      var same = 0;
      while (same < now.length && same < last.length && now[same] === last[same]) {
        ++same;
      }
      var deleted = last.length - same;
      var added = now.slice(same).join("");
      QuarvelText.last = now;
      if (deleted === 0 && added === "") {
        return;
      }
      var size = lengthBytesUTF8(added) + 1;
      var at = _malloc(size);
      if (!at) {
        return;
      }
      stringToUTF8(added, at, size);
      _quarvel_web_text_edit(deleted, at);
      _free(at);
    }
  },

  // The input holds `text` with the caret at its end, and is focused: inside a gesture that raises a phone's
  // keyboard. 1 when it has the focus.
  quarvel_text_open__deps: ["$QuarvelText"],
  quarvel_text_open: function (textPointer) {
    var element = QuarvelText.input();
    if (!element) {
      return 0;
    }
    var text = UTF8ToString(textPointer);
    QuarvelText.last = Array.from(text).slice(0, QuarvelText.MOST);
    element.value = QuarvelText.last.join("");
    if (document.activeElement !== element) {
      element.focus({preventScroll: true});
    }
    try {
      element.setSelectionRange(element.value.length, element.value.length);
    } catch (e) {
    }
    return document.activeElement === element ? 1 : 0;
  },

  // The edit is over: the keyboard goes down and nothing typed is kept.
  quarvel_text_close__deps: ["$QuarvelText"],
  quarvel_text_close: function () {
    var element = QuarvelText.input();
    if (!element) {
      return;
    }
    if (document.activeElement === element) {
      element.blur();
    }
    element.value = "";
    QuarvelText.last = [];
  },

  quarvel_text_focused__deps: ["$QuarvelText"],
  quarvel_text_focused: function () {
    var element = QuarvelText.input();
    return element && document.activeElement === element ? 1 : 0;
  }
});
