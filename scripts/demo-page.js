// What the demo's user does on the share page: waits until the document is in the cloud (the
// page shows its cloud id), looks at it for a moment, then closes the dialog with its own
// Close button.
(function () {
    'use strict';
    var lookMs = 2500, pollMs = 200;
    function uploaded() {
        var state = window.sharePageState;
        return state && state.upload && state.upload.uploadState === 4 &&
            document.getElementById('fileId').textContent !== '';
    }
    var timer = setInterval(function () {
        if (!uploaded())
            return;
        clearInterval(timer);
        setTimeout(function () { document.getElementById('close').click(); }, lookMs);
    }, pollMs);
})();
