// The stand-in folder-share pages (share, invite settings, invite, stop sharing, transfer of
// ownership): the route comes from the address; the page reads the folder's data through the
// bridge "clientAPI" and offers the actions of its route as buttons.
// The view is drawn into the page's "folderShare" element, so the creation page can show it for
// its own folder-share routes ("#/share?id=...", "#stop_share?id=...").
(function () {
    'use strict';

    // What the page has seen, for whoever drives it from outside.
    var state = window.folderPageState = { route: '', params: {}, answers: {}, ready: false };
    var root = null;

    var FIELDS = [['Page', 'route'], ['Folder', 'folderId'], ['Application', 'appName'],
        ['Source', 'source'], ['Process', 'process'], ['Parent folder', 'parentFolderPath'],
        ['State', 'status']];

    function add(parent, tag, field, value) {
        var node = document.createElement(tag);
        if (field)
            node.setAttribute('data-field', field);
        node.textContent = value || '';
        parent.appendChild(node);
        return node;
    }

    function render() {
        root.textContent = '';
        add(root, 'h1', 'title', 'Share folder');
        var list = add(root, 'dl');
        FIELDS.forEach(function (field) {
            add(list, 'dt', '', field[0]);
            add(list, 'dd', field[1], field[1] === 'status' ? 'loading' : '');
        });
        add(root, 'div', 'actions');
    }

    function field(name) { return root.querySelector('[data-field="' + name + '"]'); }

    function text(name, value) {
        field(name).textContent = value === undefined || value === null ? '' : String(value);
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
        field('actions').appendChild(b);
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
        render();
        var where = readRoute();
        state.route = where.route;
        state.params = where.params;
        text('route', where.route);
        if (where.params.title)
            text('title', where.params.title);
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

    window.startFolderSharePage = function (api) {
        root = document.getElementById('folderShare');
        root.hidden = false;
        start(api);
    };

    // The folder-share pages start at once; the creation page starts the view for its routes.
    root = document.getElementById('folderShare');
    if (root.hidden)
        return;
    if (window.clientAPI && typeof window.clientAPI.call === 'function') {
        start(window.clientAPI);
    } else {
        render();
        text('status', 'no native bridge');
    }
})();
