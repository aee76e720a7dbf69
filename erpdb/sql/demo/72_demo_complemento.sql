-- The commitments of the cost lines of companies 2 and 5 are opened to those companies too, with the
-- same ledger accounts and cost objects as in company 1 (title 2017 of company 5 books freight on
-- commitment 3; title 2018 and contract 7's instalments of company 2 book on commitment 5).
INSERT INTO KOLVA_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (3, 5, 205, NULL);
INSERT INTO KOLVA_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (3, 5, 205, 3);
INSERT INTO KOLVA_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (5, 2, 207, NULL);
INSERT INTO KOLVA_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (5, 2, 207, 1);
-- Contract 4's instalment title as the database gives the instalment titles of a working capital
-- contract (see contract 7): the contract's supplier and key, the contract origin, the local company,
-- the index, and its cost line, so that the titles payable list finds it and its editor opens it.
UPDATE KOLVA_FIN.TITULO_PAGAR SET CODIGO_EMPRESA_LOCAL = 1, CODIGO_INDICE = 1, CODIGO_FORNECEDOR = 3, ORIGEM = 'T', ID_CONTRATO = 4,
       DATA_VENCIMENTO_ORIGINAL = DATA_VENCIMENTO
 WHERE SEQUENCIAL_TITULO_PAGAR = 9004;
INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM, ID_HISTORICO) VALUES (9016, 9004, 5, 1, 4500.00, NULL, 1);
-- The entry invoices that have titles carry their scanned copy, so that a title's invoice tab lists
-- attachments.
INSERT INTO KOLVA_MAT.NOTA_ENTRADA_ANEXOS (ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, NOME_ARQUIVO, USUARIO, DATA_CRIACAO)
VALUES (3000, 3000, 'NOTA FISCAL DE ENTRADA DIGITALIZADA', 'nfe-3000.pdf', 'KOLVA', TRUNC(SYSDATE) - 30);
INSERT INTO KOLVA_MAT.NOTA_ENTRADA_ANEXOS (ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, NOME_ARQUIVO, USUARIO, DATA_CRIACAO)
VALUES (3001, 3001, 'NOTA FISCAL DE ENTRADA DIGITALIZADA', 'nfe-3001.pdf', 'KOLVA', TRUNC(SYSDATE) - 20);
INSERT INTO KOLVA_MAT.NOTA_ENTRADA_ANEXOS (ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, NOME_ARQUIVO, USUARIO, DATA_CRIACAO)
VALUES (3002, 3002, 'NOTA FISCAL DE ENTRADA DIGITALIZADA', 'nfe-3002.pdf', 'KOLVA', TRUNC(SYSDATE) - 10);
-- Title 1009's slip was refused while its Santander account is in homologation: the list shows the
-- problem behind the title's "Gerado" cell.
INSERT INTO KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA (ID_TITULO_RECEB_INCONSISTENCIA, SEQUENCIAL_TITULO_RECEBER, MENSAGEM)
VALUES (50, 1009, 'ATENÇÃO: Não está homologada a impressão de boleto para a conta, espécie de cobrança 00003 e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!');
-- Santander, Itaú and Sicoob also pay by electronic remittance, as Banco do Brasil and Bradesco
-- do, so that a payment modality row can be given to each of them (each has its own layout).
UPDATE KOLVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'c:\pagfor\santander\remessa', RETORNO_PAGAMENTO_ELETRONICO = 'c:\pagfor\santander\retorno' WHERE CODIGO_BANCO = 33 AND REMESSA_PAGAMENTO_ELETRONICO IS NULL;
UPDATE KOLVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'c:\pagfor\itau\remessa', RETORNO_PAGAMENTO_ELETRONICO = 'c:\pagfor\itau\retorno' WHERE CODIGO_BANCO = 341 AND REMESSA_PAGAMENTO_ELETRONICO IS NULL;
UPDATE KOLVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'c:\pagfor\sicoob\remessa', RETORNO_PAGAMENTO_ELETRONICO = 'c:\pagfor\sicoob\retorno' WHERE CODIGO_BANCO = 756 AND REMESSA_PAGAMENTO_ELETRONICO IS NULL;
