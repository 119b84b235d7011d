// Page side of the native bridge: window.<name>.call(method, args) gives a promise of the
// answer; window.<name>.on(event, callback) hears the events the native side pushes.
(function () {
    'use strict';
    if (window.__kxBridge || typeof QWebChannel === 'undefined' || !window.qt
        || !qt.webChannelTransport)
        return;
    var pending = {};
    var listeners = {};
    var sequence = 0;
    // Call ids are unique to this document, so that an answer never reaches another one.
    var documentKey = Math.random().toString(36).slice(2) + Date.now().toString(36);

    function parse(text) {
        if (text === '' || text === undefined || text === null)
            return null;
        try {
            return JSON.parse(text);
        } catch (e) {
            return text;
        }
    }

    function settle(callId, ok, text) {
        var call = pending[callId];
        if (!call)
            return;
        delete pending[callId];
        if (ok)
            call.resolve(parse(text));
        else
            call.reject(parse(text));
    }

    var dispatcher = new Promise(function (resolve) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            var d = channel.objects.kxDispatcher;
            d.answered.connect(settle);
            d.pushed.connect(function (name, text, isEvent) {
                if (isEvent) {
                    (listeners[name] || []).slice().forEach(function (callback) {
                        try {
                            callback(parse(text));
                        } catch (e) {
                            console.error(e);
                        }
                    });
                } else if (typeof window[name] === 'function') {
                    window[name](text);
                }
            });
            resolve(d);
        });
    });

    function bridgeObject(name) {
        return {
            call: function (method, args) {
                return dispatcher.then(function (d) {
                    return new Promise(function (resolve, reject) {
                        var callId = documentKey + ':' + (++sequence);
                        pending[callId] = { resolve: resolve, reject: reject };
                        // An answer given at once comes with the call's own reply.
                        d.callNow(name, String(method),
                            JSON.stringify(args === undefined ? {} : args), callId,
                            function (now) {
                                if (now && typeof now.ok === 'boolean')
                                    settle(callId, now.ok, now.text);
                            });
                    });
                });
            },
            on: function (eventName, callback) {
                (listeners[eventName] = listeners[eventName] || []).push(callback);
            }
        };
    }

    window.__kxBridge = {
        define: function (name) {
            if (!window[name] || !window[name].__kxBridgeObject) {
                var object = bridgeObject(name);
                Object.defineProperty(object, '__kxBridgeObject', { value: true });
                window[name] = object;
            }
        }
    };
})();
