// The puzzle of the day in the page: the link that offers it, and after a
// finished puzzle the line to share below the screen, with a button that
// hands it to the device's share sheet or else copies it.
mergeInto(LibraryManager.library, {
  $KnoopspelShare: {
    box: null,
    text: '',

    setUp: function(daily) {
      var share = KnoopspelShare;
      share.box = document.getElementById('share');
      share.button = document.getElementById('share-button');
      share.button.addEventListener('click', share.hand);
      document.getElementById('daily').hidden = daily;
    },

    // The line with the address of the day's puzzle; '' takes it away.
    offer: function(line) {
      var share = KnoopspelShare;
      share.text = line ? line + ' ' + location.origin + location.pathname + '?daily' : '';
      document.getElementById('share-line').textContent = share.text;
      share.button.textContent = 'Delen';
      share.box.hidden = !line;
    },

    offered: function() { return KnoopspelShare.text !== ''; },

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
