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

    // The facts the user reads, and those only someone looking behind the page needs.
    var FACTS = [['Folder', 'folderName'], ['Location', 'parentFolderPath']];
    var BEHIND = [['Page', 'route'], ['Folder id', 'folderId'], ['Application', 'appName'],
        ['Opened from', 'source'], ['Process', 'process']];

    function quoted(name) { return name ? '\u201c' + name + '\u201d' : ''; }

    // Each route's heading and the line under it, for a folder name that may be empty.
    var ROUTE_TEXTS = {
        'share': function (name) {
            return ['Share ' + (quoted(name) || 'this folder'),
                'Invite others to work in this folder. Members edit the same files, and what they change syncs to their computers.'];
        },
        'invite_setting': function (name) {
            return ['Invitation settings', 'Others can be invited to ' + (quoted(name) || 'this folder') + '. Stop inviting to close it to new members.'];
        },
        'invite': function (name) {
            return ['Members of ' + (quoted(name) || 'this folder'), 'Invite others to join, or stop sharing the folder.'];
        },
        'stop_share': function (name) {
            return ['Sharing stopped', (quoted(name) || 'The folder') + ' is no longer shared. Its files stay in your cloud documents.'];
        },
        'transfer': function (name) {
            return ['Transfer ownership', 'Hand ' + (quoted(name) || 'this folder') + ' to another member, who becomes its owner. You stay a member.'];
        },
        'transfer_confirm': function (name) {
            return ['Confirm the transfer', 'The new owner of ' + (quoted(name) || 'the folder') + ' manages its members from now on.'];
        }
    };

    function add(parent, tag, field, value, className) {
        var node = document.createElement(tag);
        if (field)
            node.setAttribute('data-field', field);
        if (className)
            node.className = className;
        node.textContent = value || '';
        parent.appendChild(node);
        return node;
    }

    function addFacts(parent, facts) {
        var list = add(parent, 'dl', '', '', 'facts');
        facts.forEach(function (fact) {
            add(list, 'dt', fact[1] + ':label', fact[0]).hidden = true;
            add(list, 'dd', fact[1]).hidden = true;
        });
        return list;
    }

    function render() {
        root.textContent = '';
        var body = add(root, 'main', '', '', 'page-body');
        var hero = add(body, 'div', '', '', 'hero');
        add(hero, 'div', '', '', 'folder-icon');
        add(hero, 'h1', 'title', 'Share folder');
        add(hero, 'p', 'lead', '', 'lead');
        var card = add(hero, 'section', 'facts', '', 'card');
        card.hidden = true;
        addFacts(card, FACTS);
        add(hero, 'div', 'extra');
        add(hero, 'p', 'status', 'Loading\u2026', 'status');
        var behind = add(body, 'details', '', '', 'behind');
        add(behind, 'summary', '', 'Details for support');
        addFacts(behind, BEHIND);
        var foot = add(root, 'footer', '', '', 'page-foot');
        add(foot, 'span', '', '', 'spacer');
        add(foot, 'div', 'actions', '', 'actions');
    }

    function field(name) { return root.querySelector('[data-field="' + name + '"]'); }

    // A fact with no value takes no row.
    function text(name, value) {
        var node = field(name);
        node.textContent = value === undefined || value === null ? '' : String(value);
        var label = field(name + ':label');
        if (label) {
            node.hidden = label.hidden = !node.textContent;
            if (node.closest('.card'))
                node.closest('.card').hidden = !node.closest('.card').querySelector('dd:not([hidden])');
        }
    }

    function showHeading(route, name) {
        var texts = (ROUTE_TEXTS[route] || ROUTE_TEXTS.share)(name);
        text('title', texts[0]);
        text('lead', texts[1]);
        document.title = texts[0];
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

    // The member the transfer hands the folder to.
    function showNewOwner(name) {
        var card = add(field('extra'), 'section', '', '', 'card');
        add(card, 'h2', '', 'New owner');
        var row = add(add(card, 'ul', '', '', 'rows'), 'li');
        add(row, 'span', '', name.charAt(0), 'avatar');
        add(row, 'span', '', name, 'name');
        field('extra').style.alignSelf = 'stretch';
    }

    function button(api, label, method, args, className) {
        var b = document.createElement('button');
        b.type = 'button';
        b.id = method;
        if (className)
            b.className = className;
        b.textContent = label;
        b.addEventListener('click', function () { api.call(method, args || {}); });
        field('actions').appendChild(b);
    }

    var ACTIONS = {
        'share': function (api, p) {
            button(api, 'Share', 'shareFolderUpload', { succeed: true, type: 'share', linkgroupid: p.id, groupid: p.id, folderid: p.id }, 'primary');
        },
        'invite_setting': function (api, p) {
            button(api, 'Stop inviting', 'closeDlg', { actionType: 'cancel', id: p.id }, 'danger');
        },
        'invite': function (api, p) {
            button(api, 'Stop sharing', 'notifyShareAction', { linkGroupId: p.id, action: 'dissolve' }, 'danger');
        },
        'stop_share': function (api) {
            button(api, 'Show the folder', 'jumpToCloudFolder', undefined, 'primary');
        },
        'transfer': function (api, p) {
            showNewOwner('Member');
            button(api, 'Transfer', 'showTransferOwnerConfirmDlg', {
                id: p.id, memberid: 'u2', membername: 'Member', foldername: p.foldername || '',
                linkgroupid: p.linkgroupid || '', isinquickaccess: p.isinquickaccess || 'false'
            }, 'primary');
        },
        'transfer_confirm': function (api) {
            button(api, 'Report a failure', 'notifyTransferOwnerFailed', { errorTip: '' });
            button(api, 'Confirm', 'notifyTransferOwnerSuccess', undefined, 'primary');
        }
    };

    function start(api) {
        render();
        var where = readRoute();
        state.route = where.route;
        state.params = where.params;
        text('route', where.route);
        text('folderId', where.params.id);
        // The name the address carries, until the native side names the folder.
        state.folderName = where.params.foldername || '';
        showHeading(where.route, state.folderName);
        text('folderName', state.folderName);
        var reads = ['getSource', 'getAppName', 'getReportParams', 'getParentFolderPath', 'getCancelShareExtraParam'];
        // A dialog that cannot name its folder leaves the name of the address.
        var named = api.call('getName').then(function (answer) { state.answers.getName = answer; },
            function () {});
        Promise.all(reads.map(function (method) {
            return api.call(method).then(function (answer) { state.answers[method] = answer; });
        }).concat([named])).then(function () {
            text('source', (state.answers.getSource || {}).source);
            text('appName', (state.answers.getAppName || {}).appName);
            text('process', (state.answers.getReportParams || {}).process);
            var path = (state.answers.getParentFolderPath || {}).parentFolderPath;
            text('parentFolderPath', path ? String(path).split('\\').join(' \u203a ') : '');
            state.folderName = (state.answers.getName || {}).name || state.folderName;
            showHeading(where.route, state.folderName);
            text('folderName', state.folderName);
            text('status', '');
            field('status').hidden = true;
            state.ready = true;
        }, function (error) {
            text('status', 'The folder could not be read: ' + String(error));
            field('status').classList.add('error');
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
