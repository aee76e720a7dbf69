-- The bank slip species 1-6 are collected electronically; wallet (7) and deposit (8) are not.
-- Duplicates (DUP) and bank slips (BOL) go to the bank by remittance.
UPDATE KOLVA_FIN.ESPECIE_COBRANCA SET COBRANCA_ELETRONICA = 1 WHERE ID_ESPECIE_COBRANCA BETWEEN 1 AND 6;
UPDATE KOLVA_FIN.ESPECIE_TITULO SET REMESSA_BANCARIA = 1 WHERE CODIGO_ESPECIE IN ('DUP', 'BOL');
