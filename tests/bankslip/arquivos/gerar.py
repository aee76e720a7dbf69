#!/usr/bin/env python3
"""Writes the remittance files that tests/bankslip compares byte for byte with the engine's.

Each record is put together here field by field from the bank's layout, with the values of the
titles that the tests build (test_arquivos.cpp), independently of the engine's own writer. Run it
from this folder after a change of the layouts; the files are Windows-1252 text, CR LF after every
record.
"""
import unicodedata

ACENTOS = {c: b for b, cs in {"A": "ÀÁÂÃÄ", "C": "Ç", "E": "ÈÉÊË", "I": "ÌÍÎÏ", "N": "Ñ",
                              "O": "ÒÓÔÕÖ", "U": "ÙÚÛÜ"}.items() for c in cs}
PERMITIDOS = set(" 0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                 "`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>")


def campo(texto, n, esquerda, preenche):
    """The field formatter: upper case, accents taken off, fitted to n."""
    t = str(texto).upper().strip()
    t = "".join(c if c in PERMITIDOS else ACENTOS.get(c, " ") for c in t)
    fill = preenche * max(0, n - len(t))
    return (t[:n] + fill) if esquerda else (fill + t[-n:] if n else "")


def texto(v, n):
    return campo(v, n, True, " ")


def num(v, n):
    return campo(v, n, False, "0")


def cep(v):
    return (v + "0" * 8)[:8]   # left-aligned, zeros on the right


def valor(v, n):
    return str(round(v * 100)).rjust(n, "0")


def b(n):
    return " " * n


def z(n):
    return "0" * n


def junta(partes, tamanho):
    r = "".join(partes)
    assert len(r) == tamanho, (len(r), r)
    return r


def mod11_base9(d):
    s = sum(int(c) * (2 + i % 8) for i, c in enumerate(reversed(d)))
    dv = 11 - s % 11
    return "0" if dv >= 10 else str(dv)


def grava(nome, registros):
    with open(nome, "wb") as f:
        for r in registros:
            f.write(r.encode("cp1252") + b"\r\n")


# --- Bank 104, CNAB240: two titles, letters in "your number", postal codes of 7 and 8 digits ---

CEDENTE = dict(cnpj="12345678000195", nome="Kolva Comércio Ltda", codigo="123456", agencia="1234",
               dag="5", conta="567890", dconta="1")
DVAC = mod11_base9(num(CEDENTE["agencia"], 5) + num(CEDENTE["conta"], 12))
assert DVAC == "7"


def conta240():
    c = CEDENTE
    return num(c["agencia"], 5) + num(c["dag"], 1) + num(c["conta"], 12) + num(c["dconta"], 1) + DVAC


def caixa240(titulos):
    c = CEDENTE
    regs = [junta(["104", "0000", "0", b(9), "2", num(c["cnpj"], 14), num(c["codigo"], 16), b(4), conta240(),
                   texto(c["nome"], 30), texto("CAIXA ECONOMICA FEDERAL", 30), b(10), "1", "16122026", "143005",
                   num("7", 6), "030", z(5), b(20), b(20), b(29)], 240),
            junta(["104", "0001", "1", "R", "01", "00", "020", " ", "2", num(c["cnpj"], 15), num(c["codigo"], 16), b(4),
                   conta240(), texto(c["nome"], 30), b(40), b(40), num("7", 8), "16122026", b(41)], 240)]
    for i, t in enumerate(titulos):
        regs.append(junta(["104", "0001", "3", num(str(2 * i + 1), 5), "P", " ", "01", conta240(), b(9),
                           num(t["nosso"], 11), "111", "22", num(t["seu"], 11), b(4), "15032026", valor(1234.56, 15),
                           z(5), " ", "02", "N", "01032026",
                           "1", z(8), valor(0.5, 15),          # interest without a date
                           "0", z(8), z(15),                   # no discount
                           z(15), z(15), texto(t["seu"], 25),
                           "1", "10",                          # protest 10 days after the due date
                           "2", "000", "09", b(11)], 240))
        regs.append(junta(["104", "0001", "3", num(str(2 * i + 2), 5), "Q", " ", "01", "1", num("12345678909", 15),
                           texto("José da Silva", 40), texto("Rua das Flores 100 Apto 5", 40), texto("Jardim Paulista", 15),
                           cep(t["cep"]), texto("São Paulo", 15), campo("SP", 2, False, " "), "0", z(15), b(71)], 240))
    linhas = len(regs)
    regs.append(junta(["104", "0001", "5", b(9), num(str(linhas), 6), z(6), z(17), b(23), z(6), z(17), b(31), b(117)], 240))
    regs.append(junta(["104", "9999", "9", b(9), num("1", 6), num(str(len(regs) + 1), 6), b(6), b(205)], 240))
    return regs


grava("caixa_240.rem", caixa240([dict(nosso="123456789", seu="NF1001", cep="1310100"),
                                 dict(nosso="123456790", seu="nf-2002/a", cep="01310100"),
                                 dict(nosso="123456791", seu="000000NF3003003", cep="13101")]))


# --- Bank 104, CNAB400: one title with a postal code of 7 digits ---

def caixa400():
    c = CEDENTE
    nosso = num("123456789", 10)
    dv = mod11_base9(num("123456789", 17))
    assert dv == "7"
    return [junta(["01REMESSA01", texto("COBRANCA", 15), num(c["agencia"], 4), num(c["conta"], 11), texto(c["dconta"], 1),
                   b(4), texto(c["nome"], 30), "104", texto("C ECON FEDERAL", 15), "161226", b(289), num("7", 5),
                   "000001"], 400),
            junta(["1", "02", num(c["cnpj"], 14), num(c["agencia"], 4), num(c["conta"], 11), texto(c["dconta"], 1), b(2),
                   "00", texto("7001", 25), nosso, dv, b(3), texto("", 30), num("1", 2), "01", texto("7001", 10), "150326",
                   valor(1234.56, 13), "104", z(5), "09", "N", "010326", b(4), z(13 + 6 + 13 + 13 + 13), "01",
                   num("12345678909", 14), texto("José da Silva", 40), texto("Rua das Flores 100 Apto 5", 40),
                   texto("Jardim Paulista", 12), cep("1310100"), texto("São Paulo", 15), campo("SP", 2, False, " "),
                   z(16), b(22), "0000", "1", "000002"], 400),
            junta(["9", b(393), "000003"], 400)]


grava("caixa_400.rem", caixa400())


# --- Banks 341 and 653, CNAB400: one title with a postal code of 7 digits ---

def itau400(codigo, nome):
    return [junta(["01REMESSA01", texto("COBRANCA", 15), num("0057", 4), "00", num("12345", 5), texto("6", 1), b(8),
                   texto("Kolva Comércio Ltda", 30), codigo, texto(nome, 15), "161226", b(294), "000001"], 400),
            junta(["1", "02", num("12345678000195", 14), num("0057", 4), "00", num("12345", 5), texto("6", 1), b(8),
                   texto("DOC-1", 25), num("1234567", 8), z(13), num("109", 3), b(21), "I", "01", texto("NF123", 10),
                   "150326", valor(1234.56, 13), codigo, z(5), "01", "A", "010326", b(4), valor(1.23, 13), "000000",
                   valor(0, 13), valor(0, 13), valor(10.5, 13), "01", num("12345678909", 14), texto("José da Silva", 30),
                   b(10), texto("Rua das Flores 100 Apto 5", 40), texto("Jardim Paulista", 12), cep("1310100"),
                   texto("São Paulo", 15), campo("SP", 2, False, " "), b(43), "000002"], 400),
            junta(["9", b(393), "000003"], 400)]


grava("itau_400.rem", itau400("341", "Banco Itaú S.A."))
grava("voiter_400.rem", itau400("653", "Banco Indusval S. A. - Voiter"))
