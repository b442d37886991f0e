# Reads a JSON array of TOML documents on stdin and prints, for each, Python's tomllib reading
# of it in a form that keeps each value's type: {"i": "12"}, {"f": 1.5 or "nan"/"inf"/"-inf"},
# {"s": text}, {"b": true}, a list, an object; or {"error": message} for a refused document.
import json
import math
import sys
import tomllib


def canonical(value):
    if isinstance(value, bool):
        return {"b": value}
    if isinstance(value, int):
        return {"i": str(value)}
    if isinstance(value, float):
        if math.isnan(value):
            return {"f": "nan"}
        if math.isinf(value):
            return {"f": "inf" if value > 0 else "-inf"}
        return {"f": value}
    if isinstance(value, str):
        return {"s": value}
    if isinstance(value, list):
        return [canonical(item) for item in value]
    if isinstance(value, dict):
        return {key: canonical(item) for key, item in value.items()}
    raise TypeError(type(value).__name__)


results = []
for document in json.load(sys.stdin):
    try:
        results.append(canonical(tomllib.loads(document)))
    except tomllib.TOMLDecodeError as error:
        results.append({"error": str(error)})
json.dump(results, sys.stdout)
