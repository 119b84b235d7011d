// The stand-in has-been-sent page: it tells which document went into which share folder; the
// user may show the folder in the cloud drive or close the notice ("clientAPI").
(function () {
    'use strict';

    // What the page was given, for whoever drives it from outside.
    var params = window.sentPageState = {};
    new URLSearchParams(location.search).forEach(function (value, key) { params[key] = value; });

    function text(id, value) {
        document.getElementById(id).textContent = value === undefined || value === null ? '' : String(value);
    }

    if (params.title)
        text('title', params.title);
    text('notice', params.filename ? 'It is in the share folder now: its members can open it there.'
        : 'The document is in the share folder now: its members can open it there.');
    text('fileName', params.filename);
    text('linkGroupId', params.linkgroupid);

    var api = window.clientAPI;
    if (!api || typeof api.call !== 'function') {
        text('notice', 'no native bridge');
        return;
    }
    document.getElementById('show').addEventListener('click', function () {
        api.call('showShareFolderOnDesktop', {
            filename: params.filename || '', linkgroupid: params.linkgroupid || '', fileid: params.fileid || ''
        });
    });
    document.getElementById('close').addEventListener('click', function () { api.call('closeDlg'); });
})();
