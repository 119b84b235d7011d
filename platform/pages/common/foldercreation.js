// What the share-folder creation pages share: the native side's answer to "createLinkFolder".
// A failure is shown and the Create button given back; a folder made is kept in the page's
// state and handed to the page's own next step.
window.listenForFolderCreated = function (api, state, created) {
    'use strict';

    function el(id) { return document.getElementById(id); }

    api.on('createLinkFolderFinished', function (payload) {
        var reply = typeof payload === 'string' ? JSON.parse(payload) : (payload || {});
        if (reply.result !== 'ok') {
            state.errors.push(reply.msg || reply.result);
            el('status').textContent = 'Not created: ' + (reply.msg || reply.result || 'unknown error');
            el('status').classList.add('error');
            el('create').disabled = false;
            return;
        }
        state.created = reply;
        el('status').textContent = 'Created "' + reply.name + '"';
        el('status').classList.remove('error');
        created(reply);
    });
};
