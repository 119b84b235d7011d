// The stand-in identity pages (the verification page and the local error page): each button
// sends one of the dialog's four "jsAsynCall" methods through the bridge "clientAPI".
(function () {
    'use strict';

    // The dialog styles the page with a jQuery call once it has loaded; this is the one it uses.
    if (!window.$) {
        window.$ = function (selector) {
            return {
                css: function (name, value) {
                    document.querySelectorAll(selector).forEach(function (element) {
                        element.style[name] = value;
                    });
                }
            };
        };
    }

    var state = window.identityPageState = { sent: [] };

    function send(args) {
        state.sent.push(args.method);
        if (window.clientAPI && typeof window.clientAPI.call === 'function')
            window.clientAPI.call('jsAsynCall', args);
    }

    function bind(id, args) {
        var button = document.getElementById(id);
        if (button)
            button.addEventListener('click', function () { send(args); });
    }

    document.addEventListener('DOMContentLoaded', function () {
        bind('identityFinish', { method: 'identityFinish' });
        bind('reloadPage', { method: 'reloadPage' });
        bind('jsGotoUrl', { method: 'jsGotoUrl', url: 'https://account.orvix.example/help/realname' });
        bind('jsCloseWindow', { method: 'jsCloseWindow' });
    });
})();
