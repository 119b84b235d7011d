// The stand-in share page: asks the native side for the document's data through the bridge
// "clientAPI", shows it, and lists the events the native side pushes.
(function () {
    'use strict';

    var EVENTS = [
        'uploadRoamingFileEvent',
        'refreshPageListener',
        'vipInfoChangedListener',
        'event.softbuss.update.devicelist',
        'transferFileEvent',
        'event.newFileShare.notifyOpenFileLocationFinished',
        'event.newFileShare.showShareDialog',
        'event.newFilseShare.hideDialog'
    ];
    var SIZES = { smaller: [560, 420], larger: [820, 620] };
    var SUB_PAGE_BUTTONS = {
        '': ['setPermission', 'selectContacts'],
        'permission': ['selectContacts'],
        'member': ['showAddContactDlg', 'cancel', 'confirm'],
        'add': [],
        'page_container': []
    };
    // The headings of the sub-dialogs' routes; the share view is titled by its document.
    var ROUTE_TITLES = { 'permission': 'Member permissions', 'member': 'Share with contacts', 'add': 'Add a contact' };
    // What the creation page reports when the user creates the enterprise.
    var CREATED = { enterpriseId: 'ent-1001', groupId: 'grp-1001', title: 'Enterprise created' };
    // What each "uploadState" of "uploadRoamingFileEvent" means to a person.
    var UPLOAD_STATES = {
        1: 'not started', 2: 'uploading', 3: 'queued', 4: 'uploaded', 5: 'failed',
        6: 'too large for this membership', 7: 'refused (32)', 8: 'too large', 9: 'refused (18)',
        10: 'no local file', 11: 'upload task not created'
    };

    // What the page has seen, for whoever drives it from outside.
    var state = window.sharePageState = { fileData: null, events: [], errors: [], ready: false };

    var SIZE_UNITS = ['KB', 'MB', 'GB', 'TB'];

    function text(id, value) {
        document.getElementById(id).textContent = value === undefined || value === null ? '' : String(value);
    }

    // A byte count as a person reads it ("4 KB", "1.5 MB"); empty when there is none.
    function sizeText(bytes) {
        var value = Number(bytes);
        if (bytes === '' || bytes === null || bytes === undefined || !isFinite(value) || value < 0)
            return '';
        if (value < 1024)
            return value + (value === 1 ? ' byte' : ' bytes');
        var unit = -1;
        do {
            value /= 1024;
            ++unit;
        } while (value >= 1024 && unit < SIZE_UNITS.length - 1);
        return (value < 10 ? Math.round(value * 10) / 10 : Math.round(value)) + ' ' + SIZE_UNITS[unit];
    }

    function logEvent(name, payload) {
        state.events.push({ name: name, payload: payload });
        var row = document.createElement('li');
        row.textContent = name + ' ' + JSON.stringify(payload);
        document.getElementById('events').appendChild(row);
    }

    function fail(what, error) {
        state.errors.push({ what: what, error: error });
        text('status', 'The add-on did not answer (' + what + ')');
        document.getElementById('status').classList.add('error');
    }

    function showUpload(payload) {
        var event = parsed(payload) || {};
        state.upload = event;
        var shown = UPLOAD_STATES[event.uploadState] || ('state ' + event.uploadState);
        if (event.uploadState === 2)
            shown += ' ' + event.progress + '%';
        text('upload', shown);
        document.getElementById('uploadProgress').value =
            event.uploadState === 4 ? 100 : (event.uploadState === 2 ? event.progress : 0);
        var inCloud = !!document.getElementById('fileId').textContent;
        if (event.uploadState === 4 && event.fileId) {
            text('fileId', event.fileId);
            text('status', 'In the cloud: ready to share');
        } else if (event.uploadState === 10 && inCloud) {
            // Nothing local to upload: the cloud's copy is the document.
            text('status', 'In the cloud: ready to share');
        } else if (event.uploadState === 2 || event.uploadState === 3) {
            text('status', 'Uploading to the cloud…');
        } else if (!inCloud) {
            text('status', 'Not in the cloud: ' + shown);
        } else {
            // The document is in the cloud already; the upload of its latest copy did not end well.
            text('status', 'In the cloud; the latest upload ended: ' + shown);
        }
    }

    // The document's name as the address carries it: base64 of its UTF-8 bytes, read with the
    // query rules every page uses ("+" is a blank there).
    function nameFromAddress() {
        var encoded = new URLSearchParams(location.search).get('fileName');
        if (!encoded)
            return '';
        try {
            var bytes = atob(encoded);
            var codes = new Uint8Array(bytes.length);
            for (var i = 0; i < bytes.length; ++i)
                codes[i] = bytes.charCodeAt(i);
            return new TextDecoder('utf-8', { fatal: true }).decode(codes);
        } catch (e) {
            return '';
        }
    }

    function requestFileData(api) {
        api.call('getFileData').then(function (answer) {
            showFileData(answer && answer.result);
        }, function (error) { fail('getFileData', error); });
    }

    function showFileData(data) {
        state.fileData = data || {};
        var file = state.fileData;
        showName(file.fileName || state.addressFileName);
        text('fileId', file.fileId);
        text('fileSize', sizeText(file.fileSize));
        if (typeof file.fileIcon === 'string' && file.fileIcon.indexOf('data:image/') === 0)
            document.getElementById('icon').src = file.fileIcon;
        // A document in the cloud is shared as it is there; an upload only brings it up to date.
        var upload = document.getElementById('uploadFile');
        upload.textContent = file.fileId ? 'Upload the latest copy' : 'Upload to the cloud';
        upload.classList.toggle('primary', !file.fileId);
        if (file.fileId)
            text('status', 'In the cloud: ready to share');
        else if (file.errorMsg)
            text('status', file.errorMsg);
        else
            text('status', 'Not in the cloud yet: upload it to share it');
    }

    function showName(name) {
        text('fileName', name);
        var route = (location.hash || '#/').slice(2);
        text('title', ROUTE_TITLES[route] || (name ? 'Share \u201c' + name + '\u201d' : 'Share'));
    }

    function queryValues() {
        var values = {};
        location.search.replace(/^\?/, '').split('&').forEach(function (item) {
            if (!item)
                return;
            var at = item.indexOf('=');
            var key = at < 0 ? item : item.slice(0, at);
            values[key] = at < 0 ? '' : decodeURIComponent(item.slice(at + 1));
        });
        return values;
    }

    function showDevices(api, payload) {
        var event = parsed(payload) || {};
        var devices = state.devices = event.result || [];
        var list = document.getElementById('devices');
        list.textContent = '';
        devices.forEach(function (device) {
            var row = document.createElement('li');
            var icon = document.createElement('span');
            icon.className = 'avatar';
            icon.textContent = (device.deviceName || '?').charAt(0).toUpperCase();
            var name = document.createElement('span');
            name.className = 'name';
            name.textContent = device.deviceName || 'Unnamed device';
            var kind = document.createElement('span');
            kind.className = 'tag';
            kind.textContent = device.currentDevice ? 'this device'
                : [device.deviceType, device.osType].filter(Boolean).join(' \u00b7 ');
            row.appendChild(icon);
            row.appendChild(name);
            if (kind.textContent)
                row.appendChild(kind);
            if (!device.currentDevice) {
                var send = document.createElement('button');
                send.type = 'button';
                send.className = 'small';
                send.textContent = 'Send';
                send.addEventListener('click', function () {
                    var file = state.fileData || {};
                    api.call('transferFile', { file: { file_id: file.fileId || '',
                        file_name: file.fileName || '', file_size: Number(file.fileSize) || 0 } });
                });
                row.appendChild(send);
            }
            list.appendChild(row);
        });
    }

    // The page container route: the enterprise creation page, or, once an enterprise id came
    // with the address, the page that reports it.
    function startEnterprisePage(api) {
        var values = state.pageValues = queryValues();
        var created = !!values.enterpriseId;
        // These pages are about the enterprise, not the document.
        document.getElementById('documentCard').hidden = true;
        document.getElementById('documentActions').hidden = true;
        document.getElementById('enterprisePage').hidden = false;
        text('title', values.title || 'Enterprise');
        text('status', created ? 'Your enterprise is ready.' : 'A shared space for your company.');
        text('enterpriseTitle', created ? 'Enterprise ' + values.enterpriseId : 'Create an enterprise');
        var button = document.getElementById(created ? 'enterEnterpriseEdition' : 'createEnterpriseSuccess');
        button.hidden = false;
        button.addEventListener('click', function () {
            api.call(button.id, created
                ? { enterpriseId: values.enterpriseId, groupId: values.groupId || '' } : CREATED);
        });
    }

    function start(api) {
        text('route', (location.hash || '#/').slice(1) || '/');
        EVENTS.forEach(function (name) {
            api.on(name, function (payload) { logEvent(name, payload); });
        });
        api.on('uploadRoamingFileEvent', showUpload);
        api.call('addRefreshPageListener', { callbackName: 'onRefreshPage' });
        api.call('addVipTypeChangeListener', { callbackName: 'onVipTypeChange' });
        // Loaded ahead of any request (the preload page carries no document in its address),
        // the page tells the native side that it is ready to be shown.
        if (!location.search) {
            api.call('preloadStatus', { isfinished: true });
            // Hidden again, the page waits for its next document: ready at once.
            api.on('event.newFilseShare.hideDialog', function () {
                api.call('preloadStatus', { isfinished: true });
            });
            // Shown for a document: the page asks for that document's data.
            api.on('event.newFileShare.showShareDialog', function () { requestFileData(api); });
        }

        Object.keys(SIZES).forEach(function (id) {
            document.getElementById(id).addEventListener('click', function () {
                api.call('setDlgSize', { width: SIZES[id][0], height: SIZES[id][1] });
            });
        });
        document.getElementById('back').addEventListener('click', function () {
            api.call('backToLastDlg');
        });
        document.getElementById('close').addEventListener('click', function () {
            api.call('closeDlg');
        });
        // The requests of each route that open or leave a sub-dialog; each button calls the
        // page method of its own id.
        var route = (location.hash || '#/').slice(2);
        (SUB_PAGE_BUTTONS[route] || SUB_PAGE_BUTTONS['']).forEach(function (id) {
            var button = document.getElementById(id);
            button.hidden = false;
            button.addEventListener('click', function () { api.call(id); });
        });

        if (route === 'page_container') {
            startEnterprisePage(api);
            state.ready = true;
            return;
        }
        // Shown at once; the document's data, when it comes, has the last word.
        state.addressFileName = nameFromAddress();
        showName(state.addressFileName);
        document.getElementById('devicePanel').hidden = false;
        api.on('event.softbuss.update.devicelist', function (payload) { showDevices(api, payload); });
        document.getElementById('refreshDevices').addEventListener('click', function () {
            api.call('getSoftbussDeviceList');
        });
        var create = document.getElementById('createEnterprise');
        create.hidden = false;
        create.addEventListener('click', function () {
            api.call('createEnterprise', { title: 'Create an enterprise', from: 'share' });
        });

        document.getElementById('uploadFile').addEventListener('click', function () {
            text('upload', 'starting');
            api.call('uploadRoamingFile');
        });
        document.getElementById('refreshData').addEventListener('click', function () {
            requestFileData(api);
        });

        requestFileData(api);
        state.ready = true;
    }

    // Listener callbacks subscribed by name get the event's JSON text.
    function parsed(payload) {
        if (typeof payload !== 'string')
            return payload;
        try {
            return JSON.parse(payload);
        } catch (e) {
            return payload;
        }
    }
    window.onRefreshPage = function (payload) { state.refreshed = parsed(payload); };
    window.onVipTypeChange = function (payload) { state.vipChanged = parsed(payload); };

    if (window.clientAPI && typeof window.clientAPI.call === 'function')
        start(window.clientAPI);
    else
        text('status', 'no native bridge');
})();
