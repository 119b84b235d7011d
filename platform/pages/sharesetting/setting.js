// The stand-in link settings page: reads the document's link through the bridge "settingLink"
// (an authenticated request that the cloud process answers), lets the period be changed, and
// goes back or closes through the bridge.
(function () {
    'use strict';

    // What the page has seen, for whoever drives it from outside.
    var state = window.settingPageState = { fileId: '', link: null, saved: null, errors: [] };
    var RANGE_NAMES = { anyone: 'Anyone with the link', company: 'People in your company' };
    var STATUS_NAMES = { open: 'Open', closed: 'Closed' };

    function text(id, value) {
        document.getElementById(id).textContent = value === undefined || value === null ? '' : String(value);
    }

    function fail(what, error) {
        state.errors.push({ what: what, error: error });
        text('status', what + ' failed');
    }

    function linkRequest(type, data) {
        var params = { type: type, urlapi: '/api/v3/links/' + state.fileId };
        if (data !== undefined) {
            params.data = data;
            params.contentType = 'application/json';
        }
        return window.settingLink.call('httpCall', { params: params });
    }

    function showLink(answer) {
        var link = answer && answer.result;
        state.link = link;
        if (!link || link.result !== 'ok') {
            text('status', 'No link yet (the cloud answered ' + (answer && answer.http_code) + ')');
            return;
        }
        text('range', RANGE_NAMES[link.range] || link.range);
        document.getElementById('period').value = String(link.period);
        text('status', STATUS_NAMES[link.status] || link.status);
    }

    function start(api) {
        api.call('getFileId').then(function (answer) {
            state.fileId = answer.FileId;
            text('fileId', state.fileId);
            return linkRequest('get');
        }).then(function (answer) {
            showLink(answer);
            return api.call('onDataReady');
        }).catch(function (error) { fail('loading', error); });

        document.getElementById('save').addEventListener('click', function () {
            var period = Number(document.getElementById('period').value);
            linkRequest('put', { period: period }).then(function (answer) {
                state.saved = answer;
                showLink(answer);
            }, function (error) { fail('saving', error); });
        });
        document.getElementById('back').addEventListener('click', function () { api.call('backToLink'); });
        document.getElementById('close').addEventListener('click', function () { api.call('close'); });
    }

    if (window.settingLink && typeof window.settingLink.call === 'function')
        start(window.settingLink);
    else
        text('status', 'no native bridge');
})();
