// The stand-in contact page of the native share dialog: the friend page ("#/") lists the
// link's members and a few contacts and reports the choice through "share2019"; the route
// "#/add" is the add-contacts page, which only registers its reload callback.
(function () {
    'use strict';

    // The stand-in cloud's contacts.
    var CONTACTS = [
        { id: '1002', name: 'Second User' },
        { id: '1003', name: 'Third User' },
        { id: '1004', name: 'Fourth User' }
    ];
    var state = window.contactPageState = { info: null, sent: [] };

    function api() {
        return window.share2019;
    }

    function send(method, args) {
        state.sent.push(method);
        if (api())
            return api().call(method, args || {});
        return Promise.resolve(null);
    }

    function row(contact, member) {
        var item = document.createElement('li');
        var box = document.createElement('input');
        box.type = 'checkbox';
        box.checked = !!member;
        box.dataset.id = contact.id;
        box.dataset.origin = member ? 'true' : 'false';
        var select = document.createElement('select');
        ['read', 'write'].forEach(function (value) {
            var option = document.createElement('option');
            option.value = value;
            option.textContent = value === 'write' ? 'Editable' : 'View only';
            select.appendChild(option);
        });
        select.value = member && member.permission === 'write' ? 'write' : 'read';
        select.dataset.initial = select.value;
        var label = document.createElement('label');
        var avatar = document.createElement('span');
        avatar.className = 'avatar';
        avatar.textContent = (contact.name || '?').charAt(0).toUpperCase();
        var name = document.createElement('span');
        name.className = 'name';
        name.textContent = contact.name;
        label.appendChild(box);
        label.appendChild(avatar);
        label.appendChild(name);
        item.appendChild(label);
        item.appendChild(select);
        return item;
    }

    function show(info) {
        state.info = info;
        document.getElementById('title').textContent = info.title || '';
        document.getElementById('subTitle').textContent = info.subTitle || '';
        if (info.picData)
            document.getElementById('pic').src = info.picData;
        document.getElementById('team').textContent = info.teamName ? 'Team: ' + info.teamName : '';
        if (info.ok_btn_text)
            document.getElementById('ok').textContent = info.ok_btn_text;
        var members = [];
        try {
            members = JSON.parse(info.link_members || '[]');
        } catch (e) {
            members = [];
        }
        var list = document.getElementById('contacts');
        list.textContent = '';
        var shown = {};
        members.forEach(function (member) {
            shown[member.id] = true;
            list.appendChild(row({ id: member.id, name: member.name }, member));
        });
        CONTACTS.forEach(function (contact) {
            if (!shown[contact.id] && String(contact.id) !== String(info.userId))
                list.appendChild(row(contact, null));
        });
    }

    // The choice: new members with their permission, members taken away or changed.
    function choice() {
        var chosen = [];
        document.querySelectorAll('#contacts li').forEach(function (item) {
            var box = item.querySelector('input');
            var select = item.querySelector('select');
            var origin = box.dataset.origin === 'true';
            if (origin && !box.checked)
                chosen.push({ userid: box.dataset.id, permission: select.value, status: 'delete', origin: true });
            else if (origin && select.value !== select.dataset.initial)
                chosen.push({ userid: box.dataset.id, permission: select.value, status: 'modify', origin: true });
            else if (!origin && box.checked)
                chosen.push({ userid: box.dataset.id, permission: select.value });
        });
        return chosen;
    }

    // For whoever drives the page from outside: tick the contacts with the permissions.
    window.chooseContacts = function (ids, permission) {
        document.querySelectorAll('#contacts li').forEach(function (item) {
            var box = item.querySelector('input');
            if (ids.indexOf(box.dataset.id) >= 0) {
                box.checked = true;
                item.querySelector('select').value = permission || 'read';
            }
        });
    };

    function start() {
        var add = window.location.hash.indexOf('#/add') === 0;
        document.getElementById('friend-page').style.display = add ? 'none' : 'flex';
        document.getElementById('add-page').style.display = add ? 'flex' : 'none';
        send('setReloadDataCallback', { callbackName: 'reloadContactData' });
        if (add)
            return;
        send('getCurrentFriendInfo').then(function (answer) {
            var info = answer && answer.result ? answer.result : answer;
            if (info)
                show(info);
        });
        document.getElementById('ok').addEventListener('click', function () {
            send('okButtonClick', { link_members: choice() });
        });
        document.getElementById('cancel').addEventListener('click', function () {
            send('cancelButtonClick');
        });
        document.getElementById('addContacts').addEventListener('click', function () {
            send('openAddContacts');
        });
    }

    window.reloadContactData = function () {
        send('getCurrentFriendInfo').then(function (answer) {
            var info = answer && answer.result ? answer.result : answer;
            if (info)
                show(info);
        });
    };

    function whenReady() {
        if (api())
            start();
        else
            setTimeout(whenReady, 50);
    }
    document.addEventListener('DOMContentLoaded', whenReady);
}());
