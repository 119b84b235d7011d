// The stand-in cloud pages of share-folder creation: "invite" (create a share folder, then
// maybe invite members) and "moban" (create one from the template subtype "?idx=N"). The
// native side creates the folder through the cloud process ("clientAPI"); the page then
// reports the end of its work.
(function () {
    'use strict';

    // The template subtypes by index: the subtype's name and the folders it starts with.
    var SUBTYPES = [
        { name: 'Team project', folders: ['Plans', 'Meetings', 'Deliverables'] },
        { name: 'Class materials', folders: ['Lessons', 'Homework'] },
        { name: 'Family album', folders: ['Photos', 'Videos', 'Documents', 'Trips'] }
    ];

    function el(id) { return document.getElementById(id); }
    function text(id, value) { el(id).textContent = value === undefined || value === null ? '' : String(value); }

    var params = new URLSearchParams(location.search);
    var page = document.body.getAttribute('data-page');
    // What the page has seen, for whoever drives it from outside.
    var state = window.cloudFolderPageState = {
        page: page, idx: params.get('idx'), parentId: params.get('parentid'), created: null, errors: []
    };

    function showTemplate() {
        var index = parseInt(state.idx, 10);
        var subtype = SUBTYPES[index];
        if (!subtype) {
            text('templateFolders', 'This template is not available; the folder starts empty.');
            return;
        }
        text('templateName', subtype.name);
        text('templateFolders', subtype.folders.length + ' folders to start with:');
        subtype.folders.forEach(function (name) {
            var item = document.createElement('li');
            item.textContent = name;
            el('templateList').appendChild(item);
        });
        el('folderName').value = subtype.name;
    }

    function start(api) {
        if (page === 'moban')
            showTemplate();
        else
            text('where', !state.parentId || state.parentId === '0' ? 'It goes into your cloud documents.'
                : 'It goes into the cloud folder you had open.');
        api.call('notifyWebPageInitialed');
        // Verification is offered only to a user the native side knows to be unverified.
        api.call('getIdentityState').then(function (answer) {
            var identity = answer ? answer.identityState : null;
            state.identityState = identity;
            el('verify').hidden = !(identity === false || identity === 0);
        }, function () {});
        api.call('checkUserLoginInfo').then(function (answer) {
            text('user', answer && answer.logined ? 'Signed in as ' + (answer.nickname || answer.userid) : 'Not signed in');
        });

        window.listenForFolderCreated(api, state, function (reply) {
            api.call('createFolderShareFinished', {
                msg: 'Share folder "' + reply.name + '" created', msgToastType: 'success',
                // The template page offers no choice; its dialog invites anyway.
                invite: page === 'invite' && el('invite').checked
            });
        });

        el('create').addEventListener('click', function () {
            var name = el('folderName').value.trim();
            if (!name) {
                text('status', 'Give the folder a name');
                el('status').classList.add('error');
                return;
            }
            el('create').disabled = true;
            api.call('createLinkFolder', { folderName: name });
        });
        el('verify').addEventListener('click', function () { api.call('showIdentityDlg'); });
    }

    if (window.clientAPI && typeof window.clientAPI.call === 'function')
        start(window.clientAPI);
    else
        text('status', 'no native bridge');
})();
