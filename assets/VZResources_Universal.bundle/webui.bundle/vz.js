// The page framework of the kit's web screens. The kit boots it with VZ.init.clientBoot(boot) and
// asks it to show a page with VZ.push(path); the framework asks the kit for the page's template
// ("startLoading"), renders it when the kit hands it over (VZ.push.ready) and reports the page as
// shown ("contentLoaded"). Calls to the kit are navigations to "vadozidor://action/<name>?<JSON>";
// the calls made in one pass of the page's event loop go together as one "batch".
(function () {
    'use strict';
    var queue = [];
    var scheduled = false;

    function flush() {
        scheduled = false;
        if (!queue.length) {
            return;
        }
        var call = queue.length === 1 ? queue[0] : { name: 'batch', options: { actions: queue } };
        queue = [];
        window.location.href = 'vadozidor://action/' + call.name + '?' +
            encodeURIComponent(JSON.stringify(call.options));
    }

    function send(name, options) {
        queue.push({ name: name, options: options || {} });
        if (!scheduled) {
            scheduled = true;
            setTimeout(flush, 0);
        }
    }

    function text(value) {
        var div = document.createElement('div');
        div.textContent = value === undefined || value === null ? '' : String(value);
        return div.innerHTML;
    }

    // A template: {"title": text, "heading": text, "links": [{"title": text, "path": page path}]}.
    function render(template) {
        var content = document.getElementById('vz-content');
        if (!content || !template) {
            return;
        }
        var html = '<h1>' + text(template.heading || template.title) + '</h1>';
        (template.links || []).forEach(function (link, i) {
            html += '<a class="vz-link" href="#" data-link="' + i + '">' + text(link.title) + '</a>';
        });
        content.innerHTML = html;
        Array.prototype.forEach.call(content.querySelectorAll('a.vz-link'), function (a) {
            a.addEventListener('click', function (e) {
                e.preventDefault();
                VZ.push(template.links[Number(a.getAttribute('data-link'))].path);
            });
        });
    }

    var VZ = window.VZ = {};
    VZ.action = send;
    VZ.boot = null;
    VZ.orientation = 'portrait';
    VZ.page = {};
    VZ.pages = [];

    VZ.init = {
        isLoaded: false,
        clientBoot: function (boot) {
            VZ.boot = boot;
            VZ.setOrientation(boot.orientation || 'portrait');
            VZ.init.isLoaded = true;
            return true;
        }
    };

    VZ.setOrientation = function (orientation) {
        VZ.orientation = orientation;
        document.body.className = 'vz-' + orientation;
    };

    VZ.push = function (path) {
        VZ.pages.push({ path: path, template: null });
        send('startLoading', { path: path, title: '' });
    };
    VZ.push.ready = function (template) {
        var top = VZ.pages[VZ.pages.length - 1];
        if (top) {
            top.template = template;
        }
        VZ.page = {};
        render(template);
        send('contentLoaded', { title: template.title || '' });
    };
    VZ.pages.replace = function (path) {
        VZ.pages.length = 0;
        VZ.push(path);
    };
    VZ.goBack = function () {
        if (VZ.pages.length < 2) {
            return;
        }
        VZ.pages.pop();
        var top = VZ.pages[VZ.pages.length - 1];
        render(top.template);
        send('back');
        send('contentLoaded', { title: (top.template && top.template.title) || '' });
    };

    VZ.api = {
        nextId: 1,
        pending: {},
        request: function (method, path, params, done) {
            var id = 'request-' + VZ.api.nextId++;
            VZ.api.pending[id] = done;
            send('apiRequest', { path: path, method: method, params: params || {}, request_id: id });
            return id;
        },
        completeRequest: function (id, status, json) {
            var done = VZ.api.pending[id];
            delete VZ.api.pending[id];
            if (done) {
                done(json, Number(status));
            }
        }
    };
}());
