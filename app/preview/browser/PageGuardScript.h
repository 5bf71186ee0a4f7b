/*
 * Holds one self-running JavaScript function that sets the peer connection constructors of a
 * window to undefined and does the same in the windows framed inside it. Its install step handles
 * one window: it blanks the names, has guard wrap the DOM calls that can bring in a frame, has arm
 * register event listeners, and starts an observer on the document's tree. The insertion wrappers,
 * listeners and observers lead back to pass, which walks the frames recursively and calls install
 * on each. The built-ins saved at the top must be taken before guard replaces methods, since the
 * wrappers call the saved originals.
 */
#pragma once
// The script that keeps a preview page from making peer connections: they
// reach any address, by any transport, past every request check.
//
// The engine runs it in every document it loads, before the page's own
// scripts, but not in the first empty document of a new frame or window,
// which the page itself creates and reaches at once (`frames[0]`, a frame's
// name, `window.open('')`). So:
// - a page opens no windows: `open` and the window form of `document.open`
//   give nothing (the preview shows no popups anyway);
// - every frame is stripped before any script of the page can run after it
//   appeared: a frame the page inserts is inserted without its address for
//   that moment, so it loads its empty page at once, and the load is caught
//   before any handler of the page sees it (a script or custom element
//   inserted beside it then finds it stripped); frames the parser inserts
//   are stripped before the next script runs (the parser lets pending
//   observers run first); and every event, timer and observer of the page
//   comes after a pass over all frames;
// - `document.write` is fed one tag at a time, with a pass after each, so a
//   script it writes after a frame finds that frame stripped;
// - mutation events (which would run the page's code in the middle of an
//   insertion) are not delivered.
// The script works only with the built-ins it took before the page ran: a
// page that replaces `Function.prototype.apply`, `Object.defineProperty`
// or an array method does not reach into it.

namespace zkl {

// The ZKLJS delimiter lets the script contain quotes, parentheses and backslashes unescaped; only
// its closing sequence ends the literal. stripped tests names[0] alone, which install fixes as a
// non-configurable undefined, so repeated passes return early instead of wrapping a window twice.
// wrapInsert keeps a strict order: hold removes the addresses, the node goes in, pass strips the
// new frame, then giveBack restores the addresses. giveBack takes each frame out of the held set
// before setting its attribute, otherwise caughtLoad would swallow the real load event too. The
// writer cuts after each closing angle bracket: "a>b>c" is written as "a>", "b>" and "c", with a
// pass after each.
inline constexpr char kPageGuardScript[] = R"ZKLJS((function () {
  'use strict';
  var apply = Reflect.apply, defineProperty = Object.defineProperty, getDesc = Object.getOwnPropertyDescriptor,
      create = Object.create, getNames = Object.getOwnPropertyNames;
  var WS = WeakSet, wsHas = WS.prototype.has, wsAdd = WS.prototype.add, wsDelete = WS.prototype.delete;
  var MO = MutationObserver, observe = MO.prototype.observe;
  var listen = EventTarget.prototype.addEventListener;
  var stopNow = Event.prototype.stopImmediatePropagation;
  var eventTarget = getDesc(Event.prototype, 'target').get;
  var nodeType = getDesc(Node.prototype, 'nodeType').get;
  var defaultView = getDesc(Document.prototype, 'defaultView').get;
  var matches = Element.prototype.matches, hasAttr = Element.prototype.hasAttribute,
      getAttr = Element.prototype.getAttribute, setAttr = Element.prototype.setAttribute,
      removeAttr = Element.prototype.removeAttribute;
  var selectInElement = Element.prototype.querySelectorAll, selectInFragment = DocumentFragment.prototype.querySelectorAll;
  var listLength = getDesc(NodeList.prototype, 'length').get, listItem = NodeList.prototype.item;
  var framesLength = getDesc(window, 'length').get;
  var indexOf = String.prototype.indexOf, slice = String.prototype.slice;

  var parentInserts = ['append', 'prepend', 'replaceChildren'];
  var nodeInserts = ['append', 'prepend', 'after', 'before', 'replaceWith', 'replaceChildren'];
  var names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCIceTransport', 'RTCDataChannel',
               'RTCSessionDescription', 'RTCIceCandidate'];
  var frameOwners = 'iframe,frame,object,embed';
  var addresses = ['src', 'srcdoc', 'data'];
  var lifecycle = ['connectedCallback', 'disconnectedCallback', 'adoptedCallback', 'attributeChangedCallback',
                   'formAssociatedCallback', 'formResetCallback', 'formDisabledCallback', 'formStateRestoreCallback'];
  var mutationEvents = create(null);
  ['DOMNodeInserted', 'DOMNodeInsertedIntoDocument', 'DOMNodeRemoved', 'DOMNodeRemovedFromDocument',
   'DOMSubtreeModified', 'DOMCharacterDataModified', 'DOMAttrModified'].forEach(function (n) { mutationEvents[n] = true; });
  // Every event the page can listen to: each one first runs a pass.
  var types = create(null), typeList = [], passive = create(null);
  passive.capture = true;
  passive.passive = true;
  [window, Document.prototype, Element.prototype, HTMLElement.prototype].forEach(function (o) {
    getNames(o).forEach(function (n) { if (n.slice(0, 2) === 'on') types[n.slice(2)] = true; });
  });
  ['DOMContentLoaded', 'readystatechange', 'load', 'error', 'unload', 'pagehide', 'beforeunload',
   'visibilitychange', 'slotchange', 'input', 'beforeinput', 'focusin', 'focusout'].forEach(function (n) { types[n] = true; });
  for (var t in types) typeList[typeList.length] = t;

  var frames = new WS();   // frames held without their address while they are inserted

  // Lists the page cannot reach into (no setters inherited from Array.prototype).
  function list() { var l = create(null); l.length = 0; return l; }
  function item(list, i) { return apply(listItem, list, [i]); }
  function count(list) { return apply(listLength, list, []); }
  function value(v) { var d = create(null); d.value = v; d.writable = false; d.configurable = false; return d; }

  // Whether a window's constructors are gone (or it is another origin's,
  // which the page cannot reach into either).
  function stripped(w) {
    try {
      var d = getDesc(w, names[0]);
      return !!d && !d.configurable && d.value === undefined;
    } catch (e) { return true; }
  }
  function install(w) {
    if (!w || stripped(w)) return;
    for (var i = 0; i < names.length; ++i) {
      try { defineProperty(w, names[i], value(undefined)); } catch (e) {}
    }
    try { guard(w); } catch (e) {}
    try { arm(w); } catch (e) {}
    try { apply(observe, new MO(pass), [w.document, watch]); } catch (e) {}
  }
  var watch = create(null);
  watch.childList = true;
  watch.subtree = true;
  function installFrames(w) {
    var n = 0;
    try { n = apply(framesLength, w, []); } catch (e) { return; }
    for (var i = 0; i < n; ++i) {
      var child = null;
      try { child = w[i]; } catch (e) {}
      if (!child) continue;
      install(child);
      installFrames(child);
    }
  }
  function pass() { installFrames(window); }
  function wake() { pass(); }
  // A frame held without its address loads its empty page while it is
  // inserted: that load is ours, the page never sees it.
  function caughtLoad(e) {
    pass();
    try { if (apply(wsHas, frames, [apply(eventTarget, e, [])])) apply(stopNow, e, []); } catch (x) {}
  }
  function arm(w) {
    for (var i = 0; i < typeList.length; ++i) {
      try { apply(listen, w, [typeList[i], wake, passive]); } catch (e) {}
    }
    var d = w.document;
    for (var j = 0; j < typeList.length; ++j) {
      try { apply(listen, d, [typeList[j], typeList[j] === 'load' ? caughtLoad : wake, passive]); } catch (e) {}
    }
  }

  // The frames among nodes about to be inserted lose their address until
  // the insertion is over; returns what to give back.
  function hold(nodes) {
    var back = list();
    for (var i = 0; i < nodes.length; ++i) {
      var node = nodes[i], kind = 0;
      try { kind = apply(nodeType, node, []); } catch (e) { continue; }
      var found = list();
      try {
        if (kind === 1 && apply(matches, node, [frameOwners])) found[found.length++] = node;
        var inside = kind === 1 ? apply(selectInElement, node, [frameOwners])
                   : kind === 11 ? apply(selectInFragment, node, [frameOwners]) : null;
        if (inside) for (var k = 0, n = count(inside); k < n; ++k) found[found.length++] = item(inside, k);
      } catch (e) {}
      for (var f = 0; f < found.length; ++f) {
        var el = found[f];
        for (var a = 0; a < addresses.length; ++a) {
          if (apply(hasAttr, el, [addresses[a]])) {
            var entry = create(null);
            entry.el = el; entry.name = addresses[a]; entry.value = apply(getAttr, el, [addresses[a]]);
            back[back.length++] = entry;
            apply(removeAttr, el, [addresses[a]]);
            apply(wsAdd, frames, [el]);
          }
        }
      }
    }
    return back;
  }
  function giveBack(back) {
    for (var i = 0; i < back.length; ++i) {
      apply(wsDelete, frames, [back[i].el]);
      try { apply(setAttr, back[i].el, [back[i].name, back[i].value]); } catch (e) {}
    }
  }
  function define(o, name, v) { defineProperty(o, name, value(v)); }
  function wrapInsert(proto, name, which) {
    var f = proto && proto[name];
    if (typeof f !== 'function') return;
    define(proto, name, function () {
      var nodes = which === 'all' ? arguments : list();
      if (which !== 'all') nodes[nodes.length++] = arguments[which === 'second' ? 1 : 0];
      var back = list();
      try { back = hold(nodes); } catch (e) {}
      try { return apply(f, this, arguments); } finally { pass(); giveBack(back); pass(); }
    });
  }
  function wrapCall(proto, name) {
    var f = proto && proto[name];
    if (typeof f !== 'function') return;
    define(proto, name, function () {
      try { return apply(f, this, arguments); } finally { pass(); }
    });
  }
  function wrapSetter(proto, name) {
    var d = proto && getDesc(proto, name);
    if (!d || !d.set) return;
    var set = d.set, nd = create(null);
    nd.get = d.get;
    nd.set = function (v) { try { apply(set, this, [v]); } finally { pass(); } };
    nd.enumerable = d.enumerable;
    nd.configurable = false;
    defineProperty(proto, name, nd);
  }
  function wrapGetter(proto, name) {
    var d = proto && getDesc(proto, name);
    if (!d || !d.get) return;
    var get = d.get, nd = create(null);
    nd.get = function () {
      var v = apply(get, this, []);
      try {
        if (v) install(apply(nodeType, v, []) === 9 ? apply(defaultView, v, []) : v);
      } catch (e) { try { install(v); } catch (x) {} }
      return v;
    };
    nd.set = d.set;
    nd.enumerable = d.enumerable;
    nd.configurable = false;
    defineProperty(proto, name, nd);
  }
  function guard(w) {
    // No windows: the window a page opens starts with an empty page of its own.
    var none = function open() { return null; };
    define(w, 'open', none);
    if (w.Window && getDesc(w.Window.prototype, 'open')) define(w.Window.prototype, 'open', none);
    var D = w.Document && w.Document.prototype;
    if (D) {
      var open = D.open, write = D.write;
      define(D, 'open', function () {
        if (arguments.length > 2) return null;
        try { return apply(open, this, arguments); } finally { rearm(this); pass(); }
      });
      var writer = function (newline) {
        return function () {
          var text = '';
          for (var i = 0; i < arguments.length; ++i) text += '' + arguments[i];
          if (newline) text += '\n';
          // One tag at a time: what the parser writes after a frame finds it stripped.
          var at = 0, first = true;
          try {
            do {
              var end = apply(indexOf, text, ['>', at]);
              end = end < 0 ? text.length : end + 1;
              apply(write, this, [apply(slice, text, [at, end])]);
              if (first) { rearm(this); first = false; }
              pass();
              at = end;
            } while (at < text.length);
          } finally { pass(); }
        };
      };
      define(D, 'write', writer(false));
      define(D, 'writeln', writer(true));
      wrapCall(D, 'execCommand');
      wrapCall(D, 'close');
      for (var i = 0; i < parentInserts.length; ++i) wrapInsert(D, parentInserts[i], 'all');
    }
    var N = w.Node && w.Node.prototype;
    if (N) {
      wrapInsert(N, 'appendChild', 'first');
      wrapInsert(N, 'insertBefore', 'first');
      wrapInsert(N, 'replaceChild', 'first');
    }
    var kinds = list();
    kinds[kinds.length++] = w.Element;
    kinds[kinds.length++] = w.CharacterData;
    kinds[kinds.length++] = w.DocumentType;
    kinds[kinds.length++] = w.DocumentFragment;
    for (var c = 0; c < kinds.length; ++c) {
      if (!kinds[c]) continue;
      for (var m = 0; m < nodeInserts.length; ++m)
        if (getDesc(kinds[c].prototype, nodeInserts[m])) wrapInsert(kinds[c].prototype, nodeInserts[m], 'all');
    }
    if (w.Element) {
      wrapInsert(w.Element.prototype, 'insertAdjacentElement', 'second');
      wrapCall(w.Element.prototype, 'insertAdjacentHTML');
      wrapSetter(w.Element.prototype, 'innerHTML');
      wrapSetter(w.Element.prototype, 'outerHTML');
    }
    if (w.ShadowRoot) wrapSetter(w.ShadowRoot.prototype, 'innerHTML');
    if (w.HTMLElement) {
      wrapSetter(w.HTMLElement.prototype, 'innerText');
      wrapSetter(w.HTMLElement.prototype, 'outerText');
    }
    if (w.Range) {
      wrapInsert(w.Range.prototype, 'insertNode', 'first');
      wrapCall(w.Range.prototype, 'surroundContents');
    }
    if (w.HTMLIFrameElement) {
      wrapSetter(w.HTMLIFrameElement.prototype, 'src');
      wrapSetter(w.HTMLIFrameElement.prototype, 'srcdoc');
    }
    if (w.HTMLObjectElement) wrapSetter(w.HTMLObjectElement.prototype, 'data');
    if (w.HTMLEmbedElement) wrapSetter(w.HTMLEmbedElement.prototype, 'src');
    var owners = list();
    owners[owners.length++] = w.HTMLIFrameElement;
    owners[owners.length++] = w.HTMLFrameElement;
    owners[owners.length++] = w.HTMLObjectElement;
    owners[owners.length++] = w.HTMLEmbedElement;
    for (var o = 0; o < owners.length; ++o) {
      if (!owners[o]) continue;
      wrapGetter(owners[o].prototype, 'contentWindow');
      wrapGetter(owners[o].prototype, 'contentDocument');
      wrapCall(owners[o].prototype, 'getSVGDocument');
    }
    // Mutation events would run the page's code in the middle of an insertion.
    var E = w.EventTarget && w.EventTarget.prototype;
    if (E) {
      var add = E.addEventListener;
      define(E, 'addEventListener', function (type) {
        var t = '' + type, args = list();
        args[args.length++] = t;
        for (var i = 1; i < arguments.length; ++i) args[args.length++] = arguments[i];
        if (mutationEvents[t] === true) return;
        return apply(add, this, args);
      });
    }
    // A custom element's own callbacks run after a pass.
    var R = w.CustomElementRegistry && w.CustomElementRegistry.prototype;
    if (R) {
      var def = R.define;
      define(R, 'define', function (name, C) {
        var proto = C && C.prototype, changed = list();
        try {
          for (var i = 0; i < lifecycle.length; ++i) {
            var f = proto ? proto[lifecycle[i]] : undefined;
            if (typeof f !== 'function') continue;
            var own = create(null);
            own.name = lifecycle[i];
            own.desc = getDesc(proto, lifecycle[i]);
            var d = create(null);
            d.value = wrapCallback(f);
            d.writable = true;
            d.configurable = true;
            defineProperty(proto, lifecycle[i], d);   // throws for a callback the page fixed: no definition then
            changed[changed.length++] = own;
          }
          return apply(def, this, arguments);
        } finally {
          for (var j = 0; j < changed.length; ++j) {
            if (changed[j].desc) defineProperty(proto, changed[j].name, changed[j].desc);
            else delete proto[changed[j].name];
          }
        }
      });
    }
  }
  function wrapCallback(f) {
    return function () { pass(); return apply(f, this, arguments); };
  }
  function rearm(doc) {
    // Opening a document drops every listener of it and of its window.
    try { arm(apply(defaultView, doc, [])); } catch (e) {}
  }
  install(window);
  pass();
})();)ZKLJS";

} // namespace zkl
