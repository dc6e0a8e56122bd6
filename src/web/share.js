// The puzzle of the day in the page: the link that offers it, and after a
// finished puzzle the line to share below the screen, with a button that
// hands it to the device's share sheet or else copies it.
mergeInto(LibraryManager.library, {
  $KnoopspelShare__deps: ['$KnoopspelReader', '$TouchPage'],
  $KnoopspelShare: {
    box: null,
    text: '',

    setUp: function(daily) {
      var share = KnoopspelShare;
      share.box = document.getElementById('share');
      share.button = document.getElementById('share-button');
      share.link = document.getElementById('daily');
      share.button.addEventListener('click', share.hand);
      share.link.hidden = daily;
      var later = function() { requestAnimationFrame(share.place); };
      window.addEventListener('resize', later);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', later);
    },

    // Both stand in the black below the screen (above a phone's key strip),
    // else above it; the line to share, where neither has room, over the
    // screen's top rows, which the end prompt leaves empty. The link then
    // stays for screen readers alone.
    place: function() {
      var share = KnoopspelShare;
      var screen = KnoopspelPage.canvas.getBoundingClientRect();
      var strip = document.getElementById('strip');
      var floor = strip.hidden ? window.innerHeight : strip.getBoundingClientRect().top;
      var put = function(element, always) {
        var height = element.offsetHeight, style = element.style;
        var below = floor - screen.bottom >= height, above = screen.top >= height;
        style.top = below ? floor - height + 'px' : '0px';
        element.classList.toggle('unseen', !below && !above && !always);
      };
      if (!share.link.hidden) put(share.link, false);
      if (!share.box.hidden) put(share.box, true);
    },

    // The line with the address of the day's puzzle; '' takes it away, and
    // the keys' focus back to where the game's keys are typed.
    offer: function(line) {
      var share = KnoopspelShare;
      var hadFocus = document.activeElement === share.button;
      share.text = line ? line + ' ' + location.origin + location.pathname + '?daily' : '';
      document.getElementById('share-line').textContent = share.text;
      share.button.textContent = 'Delen';
      share.box.hidden = !line;
      share.place();
      if (line) KnoopspelReader.offer(line + '. Tab: naar de knop Delen.');
      else if (hadFocus) TouchPage.focusKeys();
    },

    // While the line stands, Tab (which the end prompt has no use for) goes
    // between the button and the game, and the button takes its own Enter
    // and Space; true for a key the page leaves to the browser.
    takeKey: function(event) {
      var share = KnoopspelShare;
      if (!share.text || event.ctrlKey || event.altKey || event.metaKey) return false;
      if (event.key === 'Tab') return true;
      return event.target === share.button && (event.key === 'Enter' || event.key === ' ');
    },

    hand: function() {
      var share = KnoopspelShare, text = share.text;
      if (!text) return;
      if (navigator.share) {
        navigator.share({ text: text }).catch(function() {});
      } else if (navigator.clipboard) {
        navigator.clipboard.writeText(text).then(function() {
          if (share.text === text) share.button.textContent = 'Gekopieerd';
        }, function() {});
      }
    }
  }
});
