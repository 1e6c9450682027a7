#!/usr/bin/python3
"""Prints, one a line, the installed packages that an install without
Recommends pulls in for a package whose Depends (and Pre-Depends) field is
given: each relation and, in turn, each of theirs, taking in each group of
alternatives the first one installed, or one installed that provides it, as
apt takes the first one that it can. Relations that nothing installed meets
are left out.

    install-closure.py 'DEPENDS'
"""
import re
import subprocess
import sys


def installed():
    """Each installed package's relations, and who provides each virtual name."""
    out = subprocess.run(
        ["dpkg-query", "-W", "-f=${Package}\t${db:Status-Status}\t${Depends}, ${Pre-Depends}\t${Provides}\n"],
        check=True, capture_output=True, text=True).stdout
    relations, providers = {}, {}
    for line in out.splitlines():
        name, status, depends, provides = line.split("\t")
        if status != "installed":
            continue
        relations[name] = depends
        for virtual in names(provides):
            providers.setdefault(virtual, name)
    return relations, providers


def names(field):
    """The package names in a list of relations, without versions or architectures."""
    return [re.sub(r"[\s(].*|:.*", "", alt.strip()) for alt in re.split(r"[,|]", field) if alt.strip()]


def closure(depends, relations, providers):
    pulled, todo = set(), [depends]
    while todo:
        for group in todo.pop().split(","):
            for name in names(group):
                chosen = name if name in relations else providers.get(name)
                if chosen:
                    if chosen not in pulled:
                        pulled.add(chosen)
                        todo.append(relations[chosen])
                    break
    return pulled


relations, providers = installed()
print("\n".join(sorted(closure(sys.argv[1], relations, providers))))
