// The stand-in share-folder template home page: the user names a folder, empty or from a
// template; the native side creates it through the cloud process ("clientAPI") and the page
// reports the end of its work.
(function () {
    'use strict';

    // What the page has seen, for whoever drives it from outside.
    var state = window.templatePageState = {
        created: null, errors: [], identityState: null, source: null, templateData: null
    };

    function el(id) { return document.getElementById(id); }
    function text(id, value) { el(id).textContent = value === undefined || value === null ? '' : String(value); }
    function chosenTemplate() {
        var chosen = document.querySelector('input[name="tpl"]:checked');
        return chosen ? chosen.value : '';
    }

    function start(api) {
        var parentId = new URLSearchParams(location.search).get('parentid') || '';
        // The page has the parent folder's id only: it says where the folder goes in words.
        text('where', !parentId || parentId === '0' ? 'It goes into your cloud documents.'
            : 'It goes into the cloud folder you had open.');
        text('parentId', parentId || '0');
        api.call('notifyWebPageInitialed');
        api.call('getName').then(function (answer) {
            if (answer && answer.name && !el('folderName').value)
                el('folderName').value = answer.name;
        });
        Promise.all([api.call('getSource'), api.call('getTemplateData')]).then(function (answers) {
            state.source = (answers[0] || {}).source || '';
            state.templateData = (answers[1] || {}).templateData || '';
            var given = [];
            if (new URLSearchParams(location.search).get('showCreate') === '1')
                given.push('Create view');
            if (state.source)
                given.push('Opened from ' + state.source);
            if (state.templateData)
                given.push('template data: ' + state.templateData);
            text('given', given.join('; '));
            // Template data naming one of the templates chooses it.
            document.querySelectorAll('input[name="tpl"]').forEach(function (choice) {
                if (choice.value && choice.value === state.templateData)
                    choice.checked = true;
            });
        });
        api.call('checkUserLoginInfo').then(function (answer) {
            text('user', answer && answer.logined ? 'Signed in as ' + (answer.nickname || answer.userid) : 'Not signed in');
        });
        api.call('getIdentityState').then(function (answer) {
            state.identityState = answer ? answer.identityState : null;
        });

        window.listenForFolderCreated(api, state, function (reply) {
            api.call('createFolderShareFinished', {
                result: 'ok', msg: 'Share folder "' + reply.name + '" created', msgToastType: 'success',
                moban_id: chosenTemplate()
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
            api.call('createLinkFolder', { folderName: name, type: chosenTemplate() ? 'template' : 'create' });
        });
        el('cancel').addEventListener('click', function () { api.call('closeWidget'); });
    }

    if (window.clientAPI && typeof window.clientAPI.call === 'function')
        start(window.clientAPI);
    else
        text('status', 'no native bridge');
})();
