// Starts the page's program. Its WebAssembly stands here compressed (raw
// deflate, then base64: under half the bytes of base64 alone, and a fifth
// less once the page is sent compressed), which the browser unpacks itself
// (Chromium within this script's own task); then the
// runtime and the page's script, which stand in the script element
// #knoopspel-program, run with its bytes in window.knoopspelProgram.
// minify_page.js puts both in.
(function() {
  if (!window.DecompressionStream) {
    // Browsers from before 2023: a line to say so, not a black page.
    var notice = document.createElement('p');
    notice.textContent = 'KNOOP-SPEL speelt niet in deze browser: hij is te oud. Speel het in een nieuwere.';
    notice.style.cssText = 'color:#aaa;font:16px/1.4 monospace;padding:0 16px;text-align:center';
    document.body.innerHTML = '';
    document.body.appendChild(notice);
    return;
  }
  var packed = 'KNOOPSPEL_PACKED_PROGRAM';
  var bytes = Uint8Array.fromBase64 ? Uint8Array.fromBase64(packed)
                                    : Uint8Array.from(atob(packed), function(c) { return c.charCodeAt(0); });
  var reader = new ReadableStream({
    start: function(controller) {
      controller.enqueue(bytes);
      controller.close();
    }
  }).pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  var parts = [], length = 0;
  var run = function() {
    var program = new Uint8Array(length), at = 0;
    parts.forEach(function(part) {
      program.set(part, at);
      at += part.length;
    });
    window.knoopspelProgram = program;
    var script = document.createElement('script');
    script.text = document.getElementById('knoopspel-program').text;
    document.body.appendChild(script);
  };
  var read = function(chunk) {
    if (chunk.done) return run();
    parts.push(chunk.value);
    length += chunk.value.length;
    return reader.read().then(read);
  };
  reader.read().then(read);
})();
