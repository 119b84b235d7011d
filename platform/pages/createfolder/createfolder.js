// The stand-in share-folder creation page: the user names the folder, the native side creates
// it through the cloud process ("clientAPI"), and the page reports the folder back. Its route
// "/invite_byfile" is the page for adding members to a share folder by way of its files; its
// folder-share routes show the folder-share view.
(function () {
    'use strict';

    // What the page has seen, for whoever drives it from outside.
    var state = window.createFolderState = { route: '', params: {}, created: null, errors: [] };

    function el(id) { return document.getElementById(id); }
    function text(id, value) { el(id).textContent = value === undefined || value === null ? '' : String(value); }

    // The route and its query follow in the fragment: "#/invite_byfile?folder_name=...".
    function readRoute() {
        var hash = (location.hash || '#/create').slice(1);
        var at = hash.indexOf('?');
        state.route = at >= 0 ? hash.substring(0, at) : hash;
        new URLSearchParams(at >= 0 ? hash.substring(at + 1) : '').forEach(function (value, key) {
            state.params[key] = value;
        });
    }

    // Members are added on the cloud's own page; this one shows the folder and ends the dialog.
    function startInvite(api) {
        text('title', 'Add members');
        text('lead', 'The files are in the share folder; its members see them there.');
        el('creation').hidden = true;
        el('invite').hidden = false;
        text('inviteFolder', state.params.folder_name);
        var count = parseInt(state.params.count, 10);
        text('inviteCount', isNaN(count) ? '' : count + (count === 1 ? ' file' : ' files'));
        api.call('isVerified').then(function (answer) {
            var verified = !!(answer && answer.isVerified);
            text('inviteIdentity', verified ? 'verified' : 'not verified');
            el('verify').hidden = verified;
        });
        el('verify').addEventListener('click', function () { api.call('showVerifyDlg'); });
        el('done').addEventListener('click', function () { api.call('closeDlg'); });
    }

    // The routes of the creation page itself; the others ("#/share?id=...", "#stop_share?id=...")
    // are the folder-share view's.
    var CREATION_ROUTES = ['/create', '/create_byfile', '/invite_byfile'];

    function start(api) {
        readRoute();
        if (CREATION_ROUTES.indexOf(state.route) < 0) {
            el('title').hidden = true;
            el('head').hidden = true;
            el('creation').hidden = true;
            return window.startFolderSharePage(api);
        }
        if (state.route === '/invite_byfile')
            return startInvite(api);
        var sending = state.route === '/create_byfile';
        text('title', sending ? 'Send to a new share folder' : 'New share folder');
        if (sending)
            text('lead', 'The files go into a new share folder that you and the members you invite work on together.');

        api.call('getName').then(function (answer) {
            if (answer && answer.name && !el('folderName').value)
                el('folderName').value = answer.name;
        });
        if (sending) {
            api.call('getAssociatedFileInfo').then(function (answer) {
                var info = (answer && answer.result) || {};
                el('files').hidden = false;
                text('fileName', info.fileName);
                text('fileCount', info.fileCount > 1 ? '(' + info.fileCount + ' files)' : '');
                if (typeof info.fileIcon === 'string' && info.fileIcon.indexOf('data:image/') === 0)
                    el('icon').src = info.fileIcon;
                if (!el('folderName').value && info.fileName)
                    el('folderName').value = info.fileName.replace(/\.[^.]*$/, '');
            });
        }

        window.listenForFolderCreated(api, state, function (reply) {
            text('status', 'Created "' + reply.name + '"' + (sending ? ', sending the files' : ''));
            api.call('shareFolderUpload', {
                succeed: true, linkgroupid: reply.linkgroupid, groupid: reply.groupid,
                folderid: reply.folderid, name: reply.name
            });
            if (!sending)
                el('open').hidden = false;
        });

        el('create').addEventListener('click', function () {
            el('create').disabled = true;
            api.call('createLinkFolder', { folderName: el('folderName').value.trim() }).then(function (answer) {
                if (answer && answer.errormsg) {
                    text('status', answer.errormsg);
                    el('create').disabled = false;
                }
            });
        });
        el('open').addEventListener('click', function () {
            api.call('closeDlg', { actionType: 'new', id: state.created ? state.created.folderid : '' });
        });
        el('cancel').addEventListener('click', function () {
            api.call('closeDlg', { actionType: 'cancel', id: '' });
        });
    }

    if (window.clientAPI && typeof window.clientAPI.call === 'function')
        start(window.clientAPI);
    else
        text('status', 'no native bridge');
})();
