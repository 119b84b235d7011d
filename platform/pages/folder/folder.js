// The stand-in folder-share pages (share, invite settings, invite, stop sharing, transfer of
// ownership): the route comes from the address; the page reads the folder's data through the
// bridge "clientAPI" and offers the actions of its route as buttons.
(function () {
    'use strict';

    // What the page has seen, for whoever drives it from outside.
    var state = window.folderPageState = { route: '', params: {}, answers: {}, ready: false };

    function text(id, value) {
        document.getElementById(id).textContent = value === undefined || value === null ? '' : String(value);
    }

    // "#/invite?id=1", "#stop_share?id=2", "?index=1&id=3": the route and its parameters.
    function readRoute() {
        var hash = window.location.hash.replace(/^#\/?/, '');
        var route = hash.split('?')[0];
        var query = hash.indexOf('?') >= 0 ? hash.substring(hash.indexOf('?') + 1) : window.location.search.substring(1);
        var params = {};
        query.split('&').forEach(function (pair) {
            if (!pair)
                return;
            var at = pair.indexOf('=');
            var key = at >= 0 ? pair.substring(0, at) : pair;
            var value = at >= 0 ? pair.substring(at + 1) : '';
            try { params[key] = decodeURIComponent(value); } catch (e) { params[key] = value; }
        });
        if (!route && /transfersharefolder/.test(window.location.pathname))
            route = params.index === '2' ? 'transfer_confirm' : 'transfer';
        return { route: route || 'share', params: params };
    }

    function button(api, label, method, args) {
        var b = document.createElement('button');
        b.type = 'button';
        b.id = method;
        b.textContent = label;
        b.addEventListener('click', function () { api.call(method, args || {}); });
        document.getElementById('actions').appendChild(b);
    }

    var ACTIONS = {
        'share': function (api, p) {
            button(api, 'Share', 'shareFolderUpload', { succeed: true, type: 'share', linkgroupid: p.id, groupid: p.id, folderid: p.id });
        },
        'invite_setting': function (api, p) {
            button(api, 'Stop inviting', 'closeDlg', { actionType: 'cancel', id: p.id });
        },
        'invite': function (api, p) {
            button(api, 'Stop sharing', 'notifyShareAction', { linkGroupId: p.id, action: 'dissolve' });
        },
        'stop_share': function (api) {
            button(api, 'Show folder', 'jumpToCloudFolder');
        },
        'transfer': function (api, p) {
            button(api, 'Transfer', 'showTransferOwnerConfirmDlg', {
                id: p.id, memberid: 'u2', membername: 'Member', foldername: p.foldername || '',
                linkgroupid: p.linkgroupid || '', isinquickaccess: p.isinquickaccess || 'false'
            });
        },
        'transfer_confirm': function (api) {
            button(api, 'Confirm', 'notifyTransferOwnerSuccess');
            button(api, 'Fail', 'notifyTransferOwnerFailed', { errorTip: '' });
        }
    };

    function start(api) {
        var where = readRoute();
        state.route = where.route;
        state.params = where.params;
        text('route', where.route);
        text('folderId', where.params.id);
        var reads = ['getSource', 'getAppName', 'getReportParams', 'getParentFolderPath', 'getCancelShareExtraParam'];
        Promise.all(reads.map(function (method) {
            return api.call(method).then(function (answer) { state.answers[method] = answer; });
        })).then(function () {
            text('source', (state.answers.getSource || {}).source);
            text('appName', (state.answers.getAppName || {}).appName);
            text('process', (state.answers.getReportParams || {}).process);
            text('parentFolderPath', (state.answers.getParentFolderPath || {}).parentFolderPath);
            text('status', 'ready');
            state.ready = true;
        }, function (error) {
            text('status', 'error ' + String(error));
        });
        (ACTIONS[where.route] || function () {})(api, where.params);
        button(api, 'Close', 'closeDlg', { actionType: '', id: where.params.id || '' });
        api.call('notifyWebPageInitialed');
    }

    if (window.clientAPI && typeof window.clientAPI.call === 'function')
        start(window.clientAPI);
    else
        text('status', 'no native bridge');
})();
