#!/usr/bin/env python3
"""A device-shadow service for tests, on a loopback MQTT broker (mosquitto of scripts/services.sh).

It keeps one document per thing (desired, reported, version) and answers the reserved shadow
topics as the cloud's shadow service does:
  $aws/things/<T>/shadow/update  -> update/accepted, update/documents, update/delta (when desired
                                    differs from reported) or update/rejected
  $aws/things/<T>/shadow/get     -> get/accepted, or get/rejected 404 for an unknown thing
  $aws/things/<T>/shadow/delete  -> delete/accepted, or delete/rejected 404
Updates merge objects member by member; a null member deletes; any other value replaces.

It is written with paho-mqtt, independently of the program's own MQTT client.

Usage: shadow_service.py --port <mqtt port> [--host 127.0.0.1]
Prints "ready" once subscribed. Reads commands from stdin, one JSON object per line, and answers
each with "ok <id>" (or "doc <id> <json>" for "document"):
  {"id": 1, "op": "delay", "ms": 200}            delay every reply from now on
  {"id": 2, "op": "seed", "thing": T, "desired": {...}, "reported": {...}}   no reply published
  {"id": 3, "op": "update", "thing": T, "state": {...}}   as an update message from a peer
  {"id": 4, "op": "delete", "thing": T}           as a delete message from a peer
  {"id": 5, "op": "document", "thing": T}         the stored document (null when none)
Ends when stdin closes.
"""

import argparse
import heapq
import itertools
import json
import sys
import threading
import time
import uuid

import paho.mqtt.client as mqtt

PREFIX = "$aws/things/"


class Shadows:
    def __init__(self, client):
        self.client = client
        self.lock = threading.Lock()
        self.documents = {}
        self.delay = 0.0
        self.pending = []  # (due, order, topic, payload)
        self.order = itertools.count()
        self.wake = threading.Condition(self.lock)
        threading.Thread(target=self._sender, daemon=True).start()

    # Replies go out in order, each after the configured delay.
    def _reply(self, thing, suffix, document):
        topic = PREFIX + thing + "/shadow/" + suffix
        payload = json.dumps(document, separators=(",", ":"))
        heapq.heappush(self.pending, (time.monotonic() + self.delay, next(self.order), topic, payload))
        self.wake.notify()

    def _sender(self):
        while True:
            with self.lock:
                while not self.pending or self.pending[0][0] > time.monotonic():
                    timeout = None if not self.pending else self.pending[0][0] - time.monotonic()
                    self.wake.wait(timeout)
                _, _, topic, payload = heapq.heappop(self.pending)
            self.client.publish(topic, payload, qos=1)

    def set_delay(self, ms):
        with self.lock:
            self.delay = ms / 1000.0

    def seed(self, thing, desired, reported):
        with self.lock:
            document = {"state": {}, "version": 1}
            if desired is not None:
                document["state"]["desired"] = desired
            if reported is not None:
                document["state"]["reported"] = reported
            self.documents[thing] = document

    def document(self, thing):
        with self.lock:
            return self.documents.get(thing)

    def update(self, thing, payload):
        with self.lock:
            try:
                request = json.loads(payload) if payload else None
            except ValueError:
                request = None
            if not isinstance(request, dict) or not isinstance(request.get("state"), dict):
                self._reply(thing, "update/rejected", {"code": 400, "message": "Missing required node: state"})
                return
            state = request["state"]
            for part in ("desired", "reported"):
                if part in state and state[part] is not None and not isinstance(state[part], dict):
                    self._reply(thing, "update/rejected", {"code": 400, "message": "Invalid " + part})
                    return
            previous = self.documents.get(thing)
            current = json.loads(json.dumps(previous)) if previous else {"state": {}, "version": 0}
            for part in ("desired", "reported"):
                if part not in state:
                    continue
                if state[part] is None:
                    current["state"].pop(part, None)
                else:
                    current["state"][part] = merge(current["state"].get(part, {}), state[part])
            current["version"] += 1
            self.documents[thing] = current
            now = int(time.time())
            self._reply(thing, "update/accepted", {"state": state, "version": current["version"], "timestamp": now})
            self._reply(thing, "update/documents", {"previous": previous, "current": current, "timestamp": now})
            if isinstance(state.get("desired"), dict):
                delta = difference(state["desired"], current["state"].get("desired", {}),
                                   current["state"].get("reported", {}))
                if delta:
                    self._reply(thing, "update/delta", {"state": delta, "version": current["version"], "timestamp": now})

    def get(self, thing):
        with self.lock:
            document = self.documents.get(thing)
            if document is None:
                self._reply(thing, "get/rejected", {"code": 404, "message": "No shadow exists with name: '%s'" % thing})
                return
            answer = {"state": document["state"], "metadata": {}, "version": document["version"],
                      "timestamp": int(time.time())}
            self._reply(thing, "get/accepted", answer)

    def delete(self, thing):
        with self.lock:
            document = self.documents.pop(thing, None)
            if document is None:
                self._reply(thing, "delete/rejected", {"code": 404, "message": "No shadow exists with name: '%s'" % thing})
                return
            self._reply(thing, "delete/accepted", {"version": document["version"], "timestamp": int(time.time())})


def merge(target, update):
    result = dict(target)
    for key, value in update.items():
        if value is None:
            result.pop(key, None)
        elif isinstance(value, dict):
            # Nulls inside a new object delete nothing and are not stored either.
            result[key] = merge(result[key] if isinstance(result.get(key), dict) else {}, value)
        else:
            result[key] = value
    return result


def difference(update, desired, reported):
    """The members the update named whose desired value now differs from the reported one."""
    delta = {}
    for key in update:
        if key not in desired:
            continue
        wanted = desired[key]
        have = reported.get(key) if isinstance(reported, dict) else None
        if isinstance(update[key], dict) and isinstance(wanted, dict):
            inner = difference(update[key], wanted, have if isinstance(have, dict) else {})
            if inner:
                delta[key] = inner
        elif wanted != have:
            delta[key] = wanted
    return delta


def thing_and_action(topic):
    if not topic.startswith(PREFIX):
        return None, None
    rest = topic[len(PREFIX):]
    thing, _, action = rest.partition("/shadow/")
    return thing, action


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()

    client = mqtt.Client(client_id="mirvale-shadow-service-" + uuid.uuid4().hex[:12], clean_session=True)
    shadows = Shadows(client)
    subscribed = threading.Event()

    def on_connect(client_, userdata, flags, rc):
        client_.subscribe([(PREFIX + "+/shadow/update", 1), (PREFIX + "+/shadow/get", 1),
                           (PREFIX + "+/shadow/delete", 1)])

    def on_subscribe(client_, userdata, mid, granted):
        subscribed.set()

    def on_message(client_, userdata, message):
        thing, action = thing_and_action(message.topic)
        if action == "update":
            shadows.update(thing, message.payload)
        elif action == "get":
            shadows.get(thing)
        elif action == "delete":
            shadows.delete(thing)

    client.on_connect = on_connect
    client.on_subscribe = on_subscribe
    client.on_message = on_message
    client.connect(args.host, args.port, keepalive=30)
    client.loop_start()
    if not subscribed.wait(10):
        print("failed: not subscribed", flush=True)
        return 1
    print("ready", flush=True)

    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        command = json.loads(line)
        op = command.get("op")
        ident = command.get("id", 0)
        if op == "delay":
            shadows.set_delay(command.get("ms", 0))
        elif op == "seed":
            shadows.seed(command["thing"], command.get("desired"), command.get("reported"))
        elif op == "update":
            shadows.update(command["thing"], json.dumps({"state": command.get("state")}).encode())
        elif op == "delete":
            shadows.delete(command["thing"])
        elif op == "document":
            print("doc %s %s" % (ident, json.dumps(shadows.document(command["thing"]))), flush=True)
            continue
        print("ok %s" % ident, flush=True)

    client.loop_stop()
    client.disconnect()
    return 0


if __name__ == "__main__":
    sys.exit(main())
