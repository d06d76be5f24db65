#!/usr/bin/env python3
"""The Group Policy templates (desktop/packaging/windows/policy): both files are well-formed XML
(xmllint); every text and presentation the ADMX names is in the ADML and every presentation's
control names an element of its policy; and the registry key, value names and values are the
ones the client reads (desktop/src/updates/policy.hpp).

    policy_templates_test.py POLICY_FOLDER POLICY_HPP
"""
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

NS = {"p": "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"}
ARGS = None


def constant(header, name):
    """A string constant of the client's policy header, with C++ escapes undone."""
    found = re.search(r"\b" + name + r' = "((?:[^"\\]|\\.)*)"', header)
    return found.group(1).encode().decode("unicode_escape")


class PolicyTemplates(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = ARGS[0]
        cls.admx_path = folder + "/corvanta-erp.admx"
        cls.adml_path = folder + "/en-US/corvanta-erp.adml"
        cls.admx = ElementTree.parse(cls.admx_path).getroot()
        cls.adml = ElementTree.parse(cls.adml_path).getroot()
        with open(ARGS[1], encoding="utf-8") as header:
            cls.header = header.read()

    def test_both_files_are_well_formed_for_xmllint(self):
        result = subprocess.run(["xmllint", "--noout", self.admx_path, self.adml_path],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_every_text_and_presentation_the_admx_names_is_in_the_adml(self):
        with open(self.admx_path, encoding="utf-8") as admx:
            text = admx.read()
        strings = {s.get("id") for s in self.adml.iterfind(".//p:stringTable/p:string", NS)}
        presentations = {p.get("id"): p
                         for p in self.adml.iterfind(".//p:presentationTable/p:presentation", NS)}
        self.assertEqual(set(re.findall(r"\$\(string\.(\w+)\)", text)) - strings, set())
        for policy in self.admx.iterfind(".//p:policy", NS):
            name = re.fullmatch(r"\$\(presentation\.(\w+)\)", policy.get("presentation")).group(1)
            self.assertIn(name, presentations)
            elements = {element.get("id") for element in policy.find("p:elements", NS)}
            controls = {control.get("refId") for control in presentations[name]}
            self.assertEqual(controls, elements, name)

    def test_the_key_value_names_and_values_are_the_ones_the_client_reads(self):
        key = constant(self.header, "kPolicyKey")
        policies = {policy.get("name"): policy for policy in self.admx.iterfind(".//p:policy", NS)}
        self.assertEqual(sorted(policies), ["UpdateFeedUrl", "UpdateMode"])
        for policy in policies.values():
            self.assertEqual(policy.get("key"), key)
            self.assertEqual(policy.get("class"), "Both")
        mode = policies["UpdateMode"].find("p:elements/p:enum", NS)
        self.assertEqual(mode.get("valueName"), constant(self.header, "kModeValue"))
        self.assertEqual([value.text for value in mode.iterfind("p:item/p:value/p:string", NS)],
                         ["off", "notify", "install"])
        feed = policies["UpdateFeedUrl"].find("p:elements/p:text", NS)
        self.assertEqual(feed.get("valueName"), constant(self.header, "kFeedValue"))


if __name__ == "__main__":
    ARGS = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
