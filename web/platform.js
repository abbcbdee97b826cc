// The page's end of the game's platform bridge: what the phone's Java side is to the game. The game hands
// every record ({type, cmd, bool1..bool5, int1..int5, str1..str5}) to Module.quarvelPlatform.call and takes
// the record it returns. A page may put its own platform object there before the game loads (an ad
// network's integration); without one, the game makes this stand-in on its first call. Its ad service (type
// 2) keeps the banner's state and shows placeholders where an ad network's script would show ads: a banner
// at the foot of the page and a full-screen card that a tap closes. It opens web links, and nothing else, in
// a new tab that cannot reach back to the game's page. Linked into quarvel.js before the game (--pre-js).
(function () {
  "use strict";
  var AD_SERVICE = 2;
  var SHOW_INSERT = 1;
  var SHOW_BANNER = 2;
  var CLOSE_BANNER = 3;
  var OPEN_URL = 4;
  // What is kept of the calls for the page's test and for people to read: the last this many.
  var KEPT = 2000;

  function keep(list, item) {
    list.push(item);
    if (list.length > KEPT) {
      list.splice(0, list.length - KEPT);
    }
  }

  function element(document, tag, style, text) {
    var made = document.createElement(tag);
    made.style.cssText = style;
    if (text !== undefined) {
      made.textContent = text;
    }
    return made;
  }

  // Only web links: an http or https URL with a host. Says what happened, as the log line's end.
  function openLink(window, text) {
    var url;
    try {
      url = new URL(text);
    } catch (e) {
      return "refused, not a URL";
    }
    if ((url.protocol !== "http:" && url.protocol !== "https:") || !url.hostname) {
      return "refused, not a web link";
    }
    // noopener: the new tab gets no handle on this page (and no referrer); window.open then returns null.
    window.open(url.href, "_blank", "noopener,noreferrer");
    return "opened " + url.hostname + " in a new tab";
  }

  function AdService(window) {
    this.window = window;
    this.document = window.document;
    this.bannerUnit = null;  // null while no banner is up
    this.banners = 0;        // banners shown so far
    this.inserts = 0;        // full-screen ads shown so far
    this.lines = [];         // one line per request, as the desktop's Java side logs them
    this.bannerElement = null;
    this.insertElement = null;
  }

  AdService.prototype.log = function (line) {
    keep(this.lines, line);
    console.log("[page ads] " + line);
  };

  // The banner stand-in: a standard 320 × 50 banner, centred under the canvas. The page's own place for it
  // (#banner, under the game's stage) takes it, and the game gives it the room; a page without one gets it
  // in the band below the canvas when the page leaves one, else over the canvas's foot as a phone's ad view
  // lies over the game's view. There it lets the game show through and takes no taps, so the buttons under
  // it still work.
  var BANNER_HEIGHT = 50;

  AdService.prototype.placeBanner = function () {
    var banner = this.bannerElement;
    if (!banner || banner.style.display === "none" || banner.parentNode !== this.document.body) {
      return;
    }
    var canvas = this.document.getElementById("canvas");
    var rect = canvas ? canvas.getBoundingClientRect() : null;
    var band = rect ? this.window.innerHeight - rect.bottom : 0;
    banner.style.left = rect ? rect.left + rect.width / 2 + "px" : "50%";
    if (band >= BANNER_HEIGHT) {
      banner.style.top = rect.bottom + "px";
      banner.style.bottom = "auto";
      banner.style.opacity = "1";
    } else {
      banner.style.top = "auto";
      banner.style.bottom = "0";
      banner.style.opacity = "0.8";
    }
  };

  AdService.prototype.showBanner = function (unit) {
    var document = this.document;
    var service = this;
    if (!this.bannerElement) {
      var slot = document.getElementById("banner");
      var banner = element(document, "div",
          (slot ? "position:relative;margin:0 auto;" :
                  "position:fixed;left:50%;bottom:0;transform:translateX(-50%);") +
          "width:320px;max-width:100%;" +
          "height:" + BANNER_HEIGHT + "px;box-sizing:border-box;z-index:10;pointer-events:none;display:flex;" +
          "flex-direction:column;align-items:center;justify-content:center;gap:2px;" +
          "font:12px/1.2 sans-serif;color:#1d2630;border:1px dashed #6d7a86;border-bottom:none;" +
          "background:repeating-linear-gradient(135deg,#e9eef2 0 10px,#dde4ea 10px 20px);");
      banner.id = "quarvel-banner";
      banner.setAttribute("role", "note");
      banner.appendChild(element(document, "strong", "font-size:12px;letter-spacing:0.04em;",
                                 "AD \u00b7 banner stand-in"));
      banner.appendChild(element(document, "span", "font-size:11px;color:#44525e;"));
      (slot || document.body).appendChild(banner);
      this.bannerElement = banner;
      // After the page has laid the canvas out again (a rotation, a resize).
      this.window.addEventListener("resize", function () {
        service.window.requestAnimationFrame(function () { service.placeBanner(); });
      });
    }
    this.bannerElement.lastChild.textContent = "an ad network\u2019s banner goes here \u00b7 " + unit;
    this.bannerElement.style.display = "flex";
    this.placeBanner();
  };

  AdService.prototype.hideBanner = function () {
    if (this.bannerElement) {
      this.bannerElement.style.display = "none";
    }
  };

  // The full-screen stand-in: a card over the whole page, until a tap anywhere closes it.
  AdService.prototype.showInsert = function (unit) {
    var document = this.document;
    var service = this;
    if (!this.insertElement) {
      var cover = element(document, "div",
          "position:fixed;inset:0;z-index:20;display:flex;align-items:center;justify-content:center;" +
          "background:rgba(12,16,20,0.88);touch-action:none;user-select:none;-webkit-user-select:none;" +
          "cursor:pointer;");
      cover.id = "quarvel-interstitial";
      cover.setAttribute("role", "dialog");
      cover.setAttribute("aria-label", "Full-screen ad stand-in");
      var card = element(document, "div",
          "width:min(78vw,360px);padding:28px 22px;box-sizing:border-box;border-radius:14px;" +
          "text-align:center;font:15px/1.4 sans-serif;color:#1d2630;border:2px dashed #6d7a86;" +
          "background:repeating-linear-gradient(135deg,#f1f4f7 0 14px,#e4eaef 14px 28px);");
      card.appendChild(element(document, "div",
          "font-size:12px;letter-spacing:0.12em;color:#5a6772;margin-bottom:10px;", "ADVERTISEMENT"));
      card.appendChild(element(document, "div", "font-size:22px;font-weight:bold;margin-bottom:10px;",
                               "Full-screen ad stand-in"));
      card.appendChild(element(document, "div", "margin-bottom:8px;",
                               "An ad network\u2019s script would show its full-screen ad here."));
      card.appendChild(element(document, "div", "font-size:12px;color:#5a6772;margin-bottom:18px;" +
                               "word-break:break-all;"));
      card.appendChild(element(document, "div",
          "display:inline-block;padding:8px 18px;border-radius:18px;background:#1d2630;color:#f1f4f7;" +
          "font-size:14px;", "Tap anywhere to close"));
      cover.appendChild(card);
      // Closed by the tap, which goes no further: not to the game under it.
      var close = function (event) {
        event.preventDefault();
        event.stopPropagation();
        service.closeInsert();
      };
      cover.addEventListener("click", close);
      cover.addEventListener("touchend", close);
      cover.addEventListener("mousedown", function (event) { event.stopPropagation(); });
      cover.addEventListener("touchstart", function (event) { event.stopPropagation(); }, {passive: true});
      document.body.appendChild(cover);
      this.insertElement = cover;
    }
    this.insertElement.firstChild.childNodes[3].textContent = "unit " + unit;
    this.insertElement.style.display = "flex";
  };

  AdService.prototype.closeInsert = function () {
    if (this.insertElement && this.insertElement.style.display !== "none") {
      this.insertElement.style.display = "none";
      this.log("full-screen ad closed");
    }
  };

  // One record of the ad service; the answer carries its state: bool1 banner up, int1 full-screen ads,
  // str1 the banner's unit.
  AdService.prototype.call = function (record, answer) {
    var text = record.str1 === undefined || record.str1 === null ? "" : String(record.str1);
    switch (record.cmd) {
      case SHOW_INSERT:
        this.inserts += 1;
        this.log("show full-screen ad " + text + " (" + this.inserts + " so far)");
        this.showInsert(text);
        break;
      case SHOW_BANNER:
        this.bannerUnit = text;
        this.banners += 1;
        this.log("show banner " + text);
        this.showBanner(text);
        break;
      case CLOSE_BANNER:
        this.log(this.bannerUnit === null ? "close banner (none up)" : "close banner " + this.bannerUnit);
        this.bannerUnit = null;
        this.hideBanner();
        break;
      case OPEN_URL:
        this.log("open link: " + openLink(this.window, text));
        break;
      default:
        this.log("unknown ad command " + record.cmd);
        break;
    }
    answer.bool1 = this.bannerUnit !== null;
    answer.int1 = this.inserts;
    answer.str1 = this.bannerUnit === null ? "" : this.bannerUnit;
    return answer;
  };

  function PagePlatform(window) {
    this.ads = new AdService(window);
    // Every record as it came, "type=T cmd=C str1=S", oldest first.
    this.records = [];
  }

  PagePlatform.prototype.call = function (record) {
    keep(this.records, "type=" + record.type + " cmd=" + record.cmd + " str1=" + record.str1);
    var answer = {type: record.type, cmd: record.cmd};
    if (record.type !== AD_SERVICE) {
      console.log("[page platform] no service of type " + record.type + " (cmd " + record.cmd + ")");
      return answer;
    }
    return this.ads.call(record, answer);
  };

  Module.quarvelDefaultPlatform = function () {
    return new PagePlatform(window);
  };
})();
