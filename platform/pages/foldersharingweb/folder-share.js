// The stand-in members page of a share folder: lists the members through the bridge
// "sharingFolderQuery", finds a user by mail or phone, adds one, changes a role, removes one,
// and goes back or closes.
(function () {
    'use strict';

    // What the page has seen, for whoever drives it from outside.
    var state = window.folderSharePageState = { members: [], answers: [], errors: [] };
    var ROLE_NAMES = { creator: 'Owner', write: 'Can edit', read: 'Can view' };

    function status(text) {
        document.getElementById('status').textContent = text;
    }

    function fail(what, error) {
        state.errors.push({ what: what, error: error });
        status(what.charAt(0).toUpperCase() + what.slice(1) + ' did not work: ' + (error && error.message || error));
    }

    function checked(what, answer) {
        state.answers.push({ what: what, answer: answer });
        if (!answer || answer.callstatus !== 'ok')
            throw new Error(what + ': ' + (answer && answer.msg));
        return answer;
    }

    function showMembers(members) {
        state.members = members || [];
        var body = document.getElementById('members');
        body.textContent = '';
        state.members.forEach(function (member) {
            var row = document.createElement('tr');
            var who = document.createElement('td');
            var person = document.createElement('span');
            person.className = 'member';
            var avatar = document.createElement('span');
            avatar.className = 'avatar';
            avatar.textContent = String(member.name || '?').charAt(0).toUpperCase();
            var name = document.createElement('span');
            name.textContent = member.name || 'Unnamed member';
            person.appendChild(avatar);
            person.appendChild(name);
            who.appendChild(person);
            row.appendChild(who);
            var roleCell = document.createElement('td');
            roleCell.textContent = ROLE_NAMES[member.userRole] || member.userRole;
            row.appendChild(roleCell);
            var actions = document.createElement('td');
            var role = document.createElement('button');
            role.type = 'button';
            role.textContent = member.userRole === 'read' ? 'Allow editing' : 'View only';
            role.addEventListener('click', function () {
                setRole(member.id, member.userRole === 'read' ? 'write' : 'read');
            });
            var remove = document.createElement('button');
            remove.type = 'button';
            remove.className = 'danger';
            remove.textContent = 'Remove';
            remove.addEventListener('click', function () { removeMember(member.id); });
            // The owner keeps the folder: no role change or removal for that row.
            if (member.userRole !== 'creator') {
                actions.appendChild(role);
                actions.appendChild(remove);
            }
            row.appendChild(actions);
            body.appendChild(row);
        });
        status(state.members.length === 1 ? '1 member' : state.members.length + ' members');
    }

    var api = null;

    function refresh() {
        return api.call('getGroupMembers').then(function (answer) {
            showMembers(checked('getGroupMembers', answer).members);
        });
    }

    function addMember(userId, role) {
        return api.call('addGroupMembers', { params: { userids: [userId], role: role } })
            .then(function (answer) { showMembers(checked('addGroupMembers', answer).members); })
            .catch(function (error) { fail('adding', error); });
    }

    function setRole(memberId, role) {
        return api.call('modifyGroupMemberRole', { params: { memberid: memberId, role: role } })
            .then(function (answer) { checked('modifyGroupMemberRole', answer); return refresh(); })
            .catch(function (error) { fail('changing the role', error); });
    }

    function removeMember(memberId) {
        return api.call('delGroupMember', { params: { memberid: memberId } })
            .then(function (answer) { checked('delGroupMember', answer); return refresh(); })
            .catch(function (error) { fail('removing', error); });
    }

    // A mail address, or a phone number when it is all digits; the user found fills the id.
    function findUser(text) {
        var query = /^[0-9]+$/.test(text) ? { email: '', phone: Number(text) } : { email: text, phone: 0 };
        return api.call('getUsers', { params: query })
            .then(function (answer) {
                var user = checked('getUsers', answer);
                document.getElementById('userId').value = user.id;
                status('Found ' + user.name);
                return user.id;
            })
            .catch(function (error) { fail('finding', error); });
    }

    // For whoever drives the page from outside: the same steps as the buttons.
    window.folderSharePage = {
        findUser: findUser, addMember: addMember, setRole: setRole, removeMember: removeMember
    };

    function start(bridge) {
        api = bridge;
        refresh().then(function () { return api.call('onDataReady'); })
            .catch(function (error) { fail('loading', error); });
        document.getElementById('find').addEventListener('click', function () {
            findUser(document.getElementById('lookup').value.trim());
        });
        document.getElementById('add').addEventListener('click', function () {
            addMember(document.getElementById('userId').value, document.getElementById('role').value);
        });
        document.getElementById('back').addEventListener('click', function () { api.call('backToLink'); });
        document.getElementById('close').addEventListener('click', function () { api.call('close'); });
    }

    function waitForBridge() {
        if (window.sharingFolderQuery && window.sharingFolderQuery.call) {
            start(window.sharingFolderQuery);
            return;
        }
        setTimeout(waitForBridge, 20);
    }
    waitForBridge();
}());
