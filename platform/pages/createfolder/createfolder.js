// The stand-in share-folder creation page: the user names the folder, the native side creates
// it through the cloud process ("clientAPI"), and the page reports the folder back.
(function () {
    'use strict';

    // What the page has seen, for whoever drives it from outside.
    var state = window.createFolderState = { route: '', created: null, errors: [] };

    function el(id) { return document.getElementById(id); }
    function text(id, value) { el(id).textContent = value === undefined || value === null ? '' : String(value); }

    function start(api) {
        var hash = (location.hash || '#/create').slice(1);
        state.route = hash.split('?')[0];
        var sending = state.route === '/create_byfile';
        text('title', sending ? 'Send to a new share folder' : 'New share folder');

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

        api.on('createLinkFolderFinished', function (payload) {
            var reply = typeof payload === 'string' ? JSON.parse(payload) : (payload || {});
            if (reply.result !== 'ok') {
                state.errors.push(reply.msg || reply.result);
                text('status', 'Not created: ' + (reply.msg || reply.result || 'unknown error'));
                el('create').disabled = false;
                return;
            }
            state.created = reply;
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
