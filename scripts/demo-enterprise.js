// What the demo's user does on the share page: asks for the list of their devices, waits for it,
// then asks to create an enterprise; on the creation page that opens, the user only looks.
(function () {
    'use strict';
    var pollMs = 200;
    if (location.hash.indexOf('page_container') >= 0)
        return;
    document.getElementById('refreshDevices').click();
    var timer = setInterval(function () {
        var state = window.sharePageState;
        if (!state || !state.ready || !state.devices)
            return;
        clearInterval(timer);
        document.getElementById('createEnterprise').click();
    }, pollMs);
})();
